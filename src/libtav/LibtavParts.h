// Script classes of the rule and private databases: after registration a rule that receives one of
// the host's database objects can test, read and extend its string sets. Scripts cannot construct
// these objects; the host passes them by pointer or reference and keeps ownership.
#pragma once

struct lua_State;

// Installs the classes "DecisionMakingDatabase" and "PrivateDatabase" into the global table of L,
// each with stringIsInSet(set, value[, useCache]), loadStringSet(set[, useCache]) and
// insertIntoStringSet(set, value). The short forms use the string-set cache.
void registerLibtavParts(lua_State* L);
