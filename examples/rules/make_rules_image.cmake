# Builds the example's rule database and embeds it as a C++ byte array.
# Inputs: LUAC, SQLITE3, RULES (Lua sources, ";"-separated; each is stored under its base name, or
# under NAME when written NAME=source),
# SETS (SQL inserting the string sets), WORK (scratch directory), OUT (generated .cpp).
# The rules are stored precompiled, as a device's rule database holds them.
file(MAKE_DIRECTORY ${WORK})
set(db ${WORK}/rules.db)
file(REMOVE ${db})
set(sql [=[
CREATE TABLE functions (name text not null primary key, bytecode text not null);
CREATE TABLE settings (name text not null primary key, value text not null);
INSERT INTO settings VALUES('version', '1');
CREATE TABLE string_set_items (set_name text not null, value text not null, primary key (set_name, value));
CREATE INDEX string_set_items_set_name_index ON string_set_items (set_name);
]=])
foreach(entry ${RULES})
  if(entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
    set(name ${CMAKE_MATCH_1})
    set(rule ${CMAKE_MATCH_2})
  else()
    set(rule ${entry})
    get_filename_component(name ${rule} NAME_WE)
  endif()
  set(chunk ${WORK}/${name}.luac)
  execute_process(COMMAND ${LUAC} -o ${chunk} ${rule} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "luac failed on ${rule}")
  endif()
  string(APPEND sql "INSERT INTO functions VALUES('${name}', readfile('${chunk}'));\n")
endforeach()
file(READ ${SETS} sets)
string(APPEND sql "${sets}")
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
  "// Generated from ${RULES} and ${SETS} by make_rules_image.cmake: the example's rule database image.\n"
  "extern const unsigned char kExampleRulesImage[] = {\n${bytes}};\n"
  "extern const unsigned int kExampleRulesImageSize = ${size};\n")
file(RENAME ${OUT}.tmp ${OUT})
