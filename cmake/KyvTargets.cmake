# Helpers that give every binary of the product its Windows shape: modules keep their Windows
# file names, export only their C exports, and carry a version block and resources in ELF
# sections that platform/win reads back.

set(KYV_FILE_VERSION "4.0.12.1" CACHE STRING "File version written into every binary's version block")
set(KYV_COMPANY "KYV Systemy Transportowe")
set(KYV_PRODUCT "Marvex")

# kyv_platform_library(name SOURCES...): one of the shared platform layers (libwin, libvcl, ...),
# so that a process holds exactly one copy of their singletons.
function(kyv_platform_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "\$ORIGIN")
endfunction()

# kyv_version_block(target FILE_VERSION v [FILE_TYPE n] [FILE_SUBTYPE n] [FILE_OS n] [FILE_FLAGS n]
#                   [LANG llllcccc] [NO_TRANSLATION] STRINGS Key=Value...)
# Writes the binary's version block into its ".kyv_version" section.
function(kyv_version_block target)
  cmake_parse_arguments(V "NO_TRANSLATION" "FILE_VERSION;FILE_TYPE;FILE_SUBTYPE;FILE_OS;FILE_FLAGS;LANG" "STRINGS" ${ARGN})
  if(NOT V_FILE_VERSION)
    set(V_FILE_VERSION ${KYV_FILE_VERSION})
  endif()
  # DEFINED, not truth: 0 is a valid file type, OS and flags value. Numbers are decimal or 0x-hex.
  if(NOT DEFINED V_FILE_TYPE)
    set(V_FILE_TYPE 2)
  endif()
  if(NOT DEFINED V_FILE_SUBTYPE)
    set(V_FILE_SUBTYPE 0)
  endif()
  if(NOT DEFINED V_FILE_OS)
    set(V_FILE_OS 0x00040004)
  endif()
  if(NOT DEFINED V_FILE_FLAGS)
    set(V_FILE_FLAGS 0)
  endif()
  if(NOT DEFINED V_LANG)
    set(V_LANG 041504E2)
  endif()
  set(args version --file-version ${V_FILE_VERSION} --file-type ${V_FILE_TYPE}
      --file-subtype ${V_FILE_SUBTYPE} --file-os ${V_FILE_OS} --file-flags ${V_FILE_FLAGS} --lang ${V_LANG})
  if(V_NO_TRANSLATION)
    list(APPEND args --no-translation)
  endif()
  foreach(s IN LISTS V_STRINGS)
    list(APPEND args --string "${s}")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND mksection ${args} --out ${out}
    DEPENDS mksection
    COMMENT "Version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# kyv_resources(target [TYPE:]NAME=file...): resources in the binary's ".kyv_rsrc" section; raw
# data (RT_RCDATA) unless a type is given ("AVI:ANIMATE_PROGRESS=..."). Relative files are taken
# from the calling folder's sources.
function(kyv_resources target)
  set(args resources)
  set(deps mksection)
  foreach(r IN LISTS ARGN)
    string(REGEX MATCH "^[^=]*=" id "${r}")
    string(REGEX REPLACE "^[^=]*=" "" file "${r}")
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --resource "${id}${file}")
    list(APPEND deps "${file}")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND mksection ${args} --out ${out}
    DEPENDS ${deps}
    COMMENT "Resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# kyv_module(target FILE name [SUBDIR dir] EXPORTS sym... SOURCES src... [LIBS lib...]
#            [DESCRIPTION text] [INTERNAL_NAME name])
# A loadable module with its Windows file name (wirsaki.dll, vorne.dll, ...). Hidden visibility
# and a version script keep every symbol but the listed exports inside the module, as a DLL
# keeps its own copy of the static libraries it carries.
function(kyv_module target)
  cmake_parse_arguments(M "" "FILE;SUBDIR;DESCRIPTION;INTERNAL_NAME" "EXPORTS;SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  set(dir ${KYV_BIN_DIR})
  set(rpath "\$ORIGIN")
  if(M_SUBDIR)
    set(dir ${KYV_BIN_DIR}/${M_SUBDIR})
    string(REGEX MATCHALL "[^/]+" parts "${M_SUBDIR}")
    foreach(p IN LISTS parts)
      string(APPEND rpath "/..")
    endforeach()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(body "{\n  global:\n")
  foreach(e IN LISTS M_EXPORTS)
    string(APPEND body "    ${e};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(WRITE ${script} "${body}")
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${M_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "${rpath}"
    LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" "-Wl,--no-undefined")
  if(M_LIBS)
    target_link_libraries(${target} PRIVATE ${M_LIBS})
  endif()
  if(NOT M_DESCRIPTION)
    set(M_DESCRIPTION ${M_FILE})
  endif()
  if(NOT M_INTERNAL_NAME)
    set(M_INTERNAL_NAME ${M_FILE})
  endif()
  kyv_version_block(${target}
    STRINGS "CompanyName=${KYV_COMPANY}" "FileDescription=${M_DESCRIPTION}"
            "FileVersion=${KYV_FILE_VERSION}" "InternalName=${M_INTERNAL_NAME}"
            "OriginalFilename=${M_FILE}" "ProductName=${KYV_PRODUCT}"
            "ProductVersion=${KYV_FILE_VERSION}" "LegalCopyright=${KYV_COMPANY}")
endfunction()

# kyv_test(name SOURCES src... LIBS lib...): a GoogleTest executable, its cases registered with CTest.
include(GoogleTest)
find_package(GTest REQUIRED)
# SERIAL: the cases run alone. A case that starts the real host must: a test elsewhere that ends
# "the host" by name would end it too.
function(kyv_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KYV_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KYV_BIN_DIR="${KYV_BIN_DIR}" KYV_TEST_BIN_DIR="${KYV_TEST_BIN_DIR}")
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 RUN_SERIAL ${serial})
endfunction()
