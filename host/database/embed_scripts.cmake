# Writes a C++ source that holds schema.sql and demo_data.sql as raw string literals, so that the
# host's database library needs no source tree at run time.
# cmake -DSCHEMA=<file> -DDEMO_DATA=<file> -DOUT=<file.cpp> -P embed_scripts.cmake
set(delimiter "kyv_sql")
set(body "// Generated from schema.sql and demo_data.sql by embed_scripts.cmake; edit those instead.\n")
string(APPEND body "#include \"hostdb.h\"\n\nnamespace hostdb {\n")
foreach(pair IN ITEMS "SchemaScript=${SCHEMA}" "DemoDataScript=${DEMO_DATA}")
  string(REGEX REPLACE "=.*$" "" function "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
  file(READ "${file}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} contains the literal's delimiter )${delimiter}\"")
  endif()
  string(APPEND body "\nstd::string_view ${function}()\n{\n    static constexpr char text[] = R\"${delimiter}(${text})${delimiter}\";\n"
                     "    return {text, sizeof text - 1};\n}\n")
endforeach()
string(APPEND body "\n}  // namespace hostdb\n")
file(WRITE "${OUT}.tmp" "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
