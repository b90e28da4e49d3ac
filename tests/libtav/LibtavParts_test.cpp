#include "libtav/LibtavParts.h"

#include "libtav/Database.h"
#include "libtav/ExecutionContext.h"
#include "support/RuleDatabase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LibtavPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavtest::makeRuleDatabase(rulesPath, {{"r", "return function() end"}},
                                  {{"hosts", "a"}, {"hosts", "b"}, {"hosts", "c"}, {"other", "a"}});
        rules.reset(new DecisionMakingDatabase(rulesPath));
        priv.reset(new PrivateDatabase(dir.file("private.db")));
        registerLibtavParts(L);
    }

    // Runs `body` as a rule of (rules, private) with the host's objects and returns its result as text.
    std::string run(const std::string& body)
    {
        luabind::push<IFunction const>(L, Function("return function(rules, private) " + body + " end"));
        luabind::object(L, rules.get()).push(L);
        luabind::object(L, priv.get()).push(L);
        ctx.stackCall(2, 1);
        std::string out = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : _stackGetString(L);
        lua_pop(L, 1);
        return out;
    }

    tavtest::TempDir dir;
    std::string rulesPath = dir.file("rules.db");
    ExecutionContext ctx;
    lua_State* L = ctx.luaState;
    std::unique_ptr<DecisionMakingDatabase> rules;
    std::unique_ptr<PrivateDatabase> priv;
};

TEST_F(LibtavPartsTest, ScriptsUseTheStringSetsOfBothClasses)
{
    struct Case {
        const char* body;
        std::string result;
    } cases[] = {
        {"return rules:stringIsInSet('hosts', 'b')", "true"},
        {"return rules:stringIsInSet('hosts', 'z')", "false"},
        {"return rules:stringIsInSet('other', 'b', false)", "false"},
        {"local t = rules:loadStringSet('hosts') local keys = 0 "
         "for k in pairs(t) do keys = keys + k end return #t .. ' ' .. keys .. ' ' .. table.concat(t, ',')",
         "3 6 a,b,c"},
        {"return next(rules:loadStringSet('none', false)) == nil", "true"},
        {"private:insertIntoStringSet('s', 'v') return private:stringIsInSet('s', 'v', false)", "true"},
        {"private:insertIntoStringSet('z', 'a\\0b') local v = private:loadStringSet('z', false)[1] "
         "return #v .. tostring(private:stringIsInSet('z', 'a'))",
         "3false"},
        // The short forms answer from the cache: a value inserted after the first full read shows up
        // once a call with the flag false has reloaded the table.
        {"rules:loadStringSet('hosts') rules:insertIntoStringSet('hosts', 'new') "
         "return tostring(rules:stringIsInSet('hosts', 'new')) .. #rules:loadStringSet('hosts') .. "
         "tostring(rules:stringIsInSet('hosts', 'new', false)) .. #rules:loadStringSet('hosts')",
         "false3true4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(run(c.body), c.result);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_EQ(tavtest::sqlColumn(rulesPath, "select value from string_set_items where set_name = 'hosts'").size(), 4u);
}

TEST_F(LibtavPartsTest, CallsThatMatchNoFormAreScriptErrors)
{
    const char* calls[] = {
        "rules:stringIsInSet('hosts', 5)",        "rules:stringIsInSet('hosts', 'a', nil)",
        "rules:stringIsInSet('hosts', 'a', 1)",   "rules:stringIsInSet('hosts')",
        "rules:loadStringSet('hosts', 1)",        "rules:loadStringSet(7)",
        "rules:insertIntoStringSet('hosts', {})", "private.stringIsInSet(rules, 'hosts', 'a')",
        "rules.loadStringSet(private, 'hosts')",  "private.insertIntoStringSet('hosts', 'a')",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        try {
            run(std::string("return ") + call);
            ADD_FAILURE() << "no error";
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, LUA_ERRRUN);
            EXPECT_NE(std::string(e.what()).find("No matching overload"), std::string::npos) << e.what();
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Nothing was written by a call that matched no form.
    EXPECT_EQ(tavtest::sqlColumn(rulesPath, "select count(*) from string_set_items"), std::vector<std::string>{"4"});
}

TEST_F(LibtavPartsTest, FailuresOfTheDatabaseAndOfConstructionReachTheHost)
{
    tavtest::sqlExec(rulesPath, "ALTER TABLE string_set_items RENAME TO gone");
    for (const char* call : {"rules:loadStringSet('hosts', false)", "rules:stringIsInSet('hosts', 'a')"}) {
        try {
            run(std::string("return ") + call);
            ADD_FAILURE() << call;
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, LUA_ERRRUN);
            EXPECT_EQ(std::string(e.what()), "Lua error 2: SQLite error (some SQLite function returned 1)");
        }
    }
    EXPECT_NO_THROW(run("rules:insertIntoStringSet('hosts', 'x')"));  // reported to nobody but the log
    for (const char* call : {"DecisionMakingDatabase()", "PrivateDatabase('x')"}) {
        SCOPED_TRACE(call);
        EXPECT_THROW(run(std::string("return ") + call), LuaError);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
