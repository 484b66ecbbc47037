# What a shared library shows: only its API.
#
# tvx_hide_symbols(<target>...)
#   Compiles the targets with hidden symbols; the API functions carry their
#   library's export macro (KVSCAN_API, PVCODEC_API ...) in its public headers.
#
# tvx_library_exports(<shared target> EXPORTS <list file> MACRO <macro>
#                     HEADERS <public header>...)
#   The list file names every exported function, one a line ('#' starts a
#   comment). The linker keeps exactly those names global, so that no
#   template instantiation of the standard library or symbol of a static
#   library linked in leaks, and CTest runs exports.<target>: nm must find
#   every listed name defined and nothing else, and the public headers must
#   declare exactly the listed names with the macro.
#   CXX_NAMESPACES names C++ namespaces whose classes the library shows as
#   well (the Qt widgets of kvscan): everything defined inside them, with
#   their vtables and type information, stays global, and the check accepts
#   those symbols and no others beside the list.

function(tvx_hide_symbols)
    set_target_properties(${ARGN} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(tvx_library_exports target)
    cmake_parse_arguments(ARG "" "EXPORTS;MACRO" "HEADERS;CXX_NAMESPACES" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_EXPORTS})
    file(STRINGS ${ARG_EXPORTS} lines)
    set(script "{\n  global:\n")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" name)
        if(name STREQUAL "" OR name MATCHES "^#")
            continue()
        endif()
        string(APPEND script "    ${name};\n")
    endforeach()
    set(mangled "")
    if(ARG_CXX_NAMESPACES)
        string(APPEND script "    extern \"C++\" {\n")
        foreach(ns IN LISTS ARG_CXX_NAMESPACES)
            # Unquoted, so the linker takes them as patterns; '?' stands for
            # the blanks of the demangled names.
            foreach(prefix IN ITEMS "" "vtable?for?" "typeinfo?for?" "typeinfo?name?for?"
                                    "non-virtual?thunk?to?")
                string(APPEND script "      ${prefix}${ns}::*;\n")
            endforeach()
            # The same namespace as it appears in a mangled name (3tvx6kvscan8controls).
            string(REPLACE "::" ";" parts "${ns}")
            set(m "")
            foreach(part IN LISTS parts)
                string(LENGTH "${part}" n)
                string(APPEND m "${n}${part}")
            endforeach()
            list(APPEND mangled ${m})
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
        string(REPLACE ";" "|" mangled_arg "${mangled}")
        add_test(NAME exports.${target}
            COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>
                    -DEXPORTS=${ARG_EXPORTS} -DMACRO=${ARG_MACRO} -DHEADERS=${headers}
                    "-DCXX_MANGLED=${mangled_arg}"
                    -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)
    endif()
endfunction()
