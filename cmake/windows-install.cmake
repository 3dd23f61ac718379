# Installs the Windows program into one folder with every DLL and plugin it loads, each named
# here: the program, its sound module, Qt's libraries and the one plugin Qt needs to show a
# window, the compiler's runtime that Qt and the program share, and libfluidsynth with the
# libraries it links. A name missing from the build's folders fails the install.
# Qt and libfluidsynth are found where the program and the module are built; their files are
# looked up again here.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLUIDSYNTH REQUIRED fluidsynth)

install(TARGETS brindal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brindal_sound LIBRARY DESTINATION ${BRINDAL_MODULE_DIR})

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)

set(runtime_libraries libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
foreach(library ${runtime_libraries})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    install(FILES ${found} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# libfluidsynth's DLL and those of GLib, which it links, with GLib's own: PCRE2 and libintl.
set(sound_libraries libfluidsynth-3.dll libglib-2.0-0.dll libpcre2-8-0.dll libintl-8.dll)
list(TRANSFORM sound_libraries PREPEND ${FLUIDSYNTH_PREFIX}/bin/)
install(FILES ${sound_libraries} DESTINATION ${BRINDAL_MODULE_DIR})
