# Compiler settings every target of ours shares.
add_library(quirevo_options INTERFACE)
target_compile_features(quirevo_options INTERFACE cxx_std_20)
target_compile_options(quirevo_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor
    -Wno-missing-field-initializers # designated initializers leave optional fields out on purpose
    $<$<BOOL:${QUIREVO_WERROR}>:-Werror>)
target_compile_definitions(quirevo_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QUIREVO_VERSION="${PROJECT_VERSION}")

# Sanitizers reach every target, ours or not, so that a fault in a library call is caught too.
# -O1 and line tables only keep the sanitized build and its test run quick; asserts stay on.
if(QUIREVO_SANITIZE)
    # GCC's "maybe uninitialized" analysis misfires on the sanitizers' instrumentation (std::regex,
    # optional members); the plain build keeps the warning.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1
        -UNDEBUG -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined)
    # LeakSanitizer (GCC 12) crashes at exit reading the dynamic TLS of a library that a Qt plugin
    # loaded later (libjpeg, through the JPEG plugin for the drawer's picture). Loaded with the
    # program, its TLS is static.
    find_file(QUIREVO_LIBJPEG libjpeg.so.62 PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib NO_DEFAULT_PATH)
    if(QUIREVO_LIBJPEG)
        add_link_options(-Wl,--push-state,--no-as-needed ${QUIREVO_LIBJPEG} -Wl,--pop-state)
    endif()
endif()

# Debian's hardening (dpkg-buildflags with hardening=+all, Debian 12) in the build that the package
# is made from: a strong stack protector, glibc's checked string and memory functions, relocations
# read-only and bound at the start. GCC makes position-independent executables by default. Not in
# sanitized builds: the sanitizers check more, and the checked functions would hide calls from them.
# Everywhere alike, so that precompiled headers and the compiler cache serve every target.
option(QUIREVO_HARDEN "Build with Debian's hardening flags (not with the sanitizers or fuzzers)" ON)
if(QUIREVO_HARDEN AND NOT QUIREVO_SANITIZE AND NOT QUIREVO_FUZZ)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # glibc checks only optimised code, and warns elsewhere.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# Precompiled Qt headers for a library; each library compiles its own copy because flags differ.
function(quirevo_precompile_qt target)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_pch.h)
endfunction()

# Test programs share two copies, one for those that draw widgets and one for the rest: each holds
# Qt, Qt Test, GoogleTest, JSON and QCoro, which every test program compiles alike, and sharing
# them instead of one per program saves most of a cold build's time on two cores. A copy is used
# only where it was made with the same macros, and Qt Test's header reads which Qt modules a
# program uses: hence two.
function(quirevo_precompile_qt_for_test target)
    cmake_parse_arguments(P "WIDGETS" "" "" ${ARGN})
    if(P_WIDGETS)
        target_precompile_headers(${target} REUSE_FROM quirevo_test_pch_widgets)
    else()
        target_precompile_headers(${target} REUSE_FROM quirevo_test_pch_core)
    endif()
endfunction()

# quirevo_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [FIXTURES ...])
function(quirevo_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;FIXTURES" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE quirevo_options quirevo_test_support ${T_LIBS})
    if(NOT T_LIBS MATCHES "quirevo_test_main")
        target_link_libraries(${T_NAME} PRIVATE quirevo_test_main_core)
    endif()
    # Moc's collection file of a test program is mostly empty: loading the precompiled header would
    # take it from a tenth of a second to seconds.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    # Whatever draws widgets links the app library or Qt Widgets.
    if(T_LIBS MATCHES "quirevo_app|quirevo_test_support_app|quirevo_test_main_widgets|quirevo_runner_plugins|Widgets")
        quirevo_precompile_qt_for_test(${T_NAME} WIDGETS)
    else()
        quirevo_precompile_qt_for_test(${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # A test may name a platform of its own (the offscreen one with a screen of some size, say).
    if(T_ENVIRONMENT MATCHES "QT_QPA_PLATFORM=")
        set(environment "${T_ENVIRONMENT}")
    else()
        set(environment "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}")
    endif()
    set(properties TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
    if(T_LABELS)
        list(APPEND properties LABELS "${T_LABELS}")
    endif()
    if(T_FIXTURES)
        list(APPEND properties FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
    gtest_discover_tests(${T_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
