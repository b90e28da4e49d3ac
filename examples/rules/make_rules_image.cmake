# Builds the example's rule database and embeds it as a C++ byte array.
# Inputs: LUAC, SQLITE3, RULE (Lua source), WORK (scratch directory), OUT (generated .cpp).
# The rule is stored precompiled, as a device's rule database holds it.
file(MAKE_DIRECTORY ${WORK})
set(chunk ${WORK}/check_host.luac)
set(db ${WORK}/rules.db)
file(REMOVE ${db})
execute_process(COMMAND ${LUAC} -o ${chunk} ${RULE} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "luac failed on ${RULE}")
endif()
set(sql [=[
CREATE TABLE functions (name text not null primary key, bytecode text not null);
CREATE TABLE settings (name text not null primary key, value text not null);
INSERT INTO settings VALUES('version', '1');
CREATE TABLE string_set_items (set_name text not null, value text not null, primary key (set_name, value));
CREATE INDEX string_set_items_set_name_index ON string_set_items (set_name);
INSERT INTO functions VALUES('check_host', readfile('@CHUNK@'));
INSERT INTO string_set_items VALUES('blocked_hosts', 'malware.example');
INSERT INTO string_set_items VALUES('blocked_hosts', 'phish.example');
]=])
string(REPLACE "@CHUNK@" "${chunk}" sql "${sql}")
file(WRITE ${WORK}/rules.sql "${sql}")
execute_process(COMMAND ${SQLITE3} -bail ${db} INPUT_FILE ${WORK}/rules.sql RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc OR err)
  message(FATAL_ERROR "sqlite3 failed: ${err}")
endif()

file(READ ${db} hex HEX)
file(SIZE ${db} size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp
  "// Generated from ${RULE} by make_rules_image.cmake: the example's rule database image.\n"
  "extern const unsigned char kExampleRulesImage[] = {\n${bytes}};\n"
  "extern const unsigned int kExampleRulesImageSize = ${size};\n")
file(RENAME ${OUT}.tmp ${OUT})
