# What a shared library shows: only its API.
#
# tvx_hide_symbols(<target>...)
#   Compiles the targets with hidden symbols; the API functions carry their
#   library's export macro (KVSCAN_API, PVCODEC_API ...) in its public headers.
#
# tvx_library_exports(<shared target> EXPORTS <list file> MACRO <macro>
#                     HEADERS <public header>...)
#   The list file names every exported function, one a line ('#' starts a
#   comment); a line "class <Name>" exports a C++ class whole (a control
#   class the program constructs and calls). The linker keeps exactly those names global, so that no
#   template instantiation of the standard library or symbol of a static
#   library linked in leaks, and CTest runs exports.<target>: nm must find
#   every listed name defined and nothing else, and the public headers must
#   declare exactly the listed names with the macro.

function(tvx_hide_symbols)
    set_target_properties(${ARGN} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(tvx_library_exports target)
    cmake_parse_arguments(ARG "" "EXPORTS;MACRO" "HEADERS" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_EXPORTS})
    file(STRINGS ${ARG_EXPORTS} lines)
    set(script "{\n  global:\n")
    set(classes "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" name)
        if(name STREQUAL "" OR name MATCHES "^#")
            continue()
        endif()
        if(name MATCHES "^class ([A-Za-z_][A-Za-z0-9_:]*)$")
            list(APPEND classes ${CMAKE_MATCH_1})
            continue()
        endif()
        string(APPEND script "    ${name};\n")
    endforeach()
    # A class line exports the class whole: its members, its virtual table
    # and type information (names as the demangler writes them).
    if(classes)
        string(APPEND script "    extern \"C++\" {\n")
        foreach(class IN LISTS classes)
            # Quoted names match exactly; the unquoted ones are patterns, in
            # which "?" stands for the blanks a pattern cannot hold.
            string(APPEND script "      ${class}::*;\n      \"vtable for ${class}\";\n"
                "      \"typeinfo for ${class}\";\n      \"typeinfo name for ${class}\";\n"
                "      non-virtual?thunk?to?${class}::*;\n")
        endforeach()
        string(APPEND script "    };\n")
    endif()
    string(APPEND script "  local:\n    *;\n};\n")
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${map} CONTENT "${script}" @ONLY)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})

    if(TVX_BUILD_TESTS)
        set(headers "")
        foreach(header IN LISTS ARG_HEADERS)
            get_filename_component(header ${header} ABSOLUTE)
            list(APPEND headers ${header})
        endforeach()
        # CTest would split a list at its semicolons; the script splits at '|'.
        string(REPLACE ";" "|" headers "${headers}")
        add_test(NAME exports.${target}
            COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>
                    -DEXPORTS=${ARG_EXPORTS} -DMACRO=${ARG_MACRO} -DHEADERS=${headers}
                    -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)
        set_tests_properties(exports.${target} PROPERTIES TIMEOUT 120)
    endif()
endfunction()
