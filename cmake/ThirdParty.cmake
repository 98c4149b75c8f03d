# Imported targets for the libraries scripts/build-deps.sh cross-builds.
set(_deps_lib "${LUMETRA_DEPS}/lib")
set(_deps_inc "${LUMETRA_DEPS}/include")

function(_lumetra_import name)
    cmake_parse_arguments(ARG "" "" "LIBS;SYSTEM;INCLUDES;DEFINES" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(_paths "")
    foreach(lib ${ARG_LIBS})
        list(APPEND _paths "${_deps_lib}/lib${lib}.a")
    endforeach()
    target_link_libraries(${name} INTERFACE ${_paths} ${ARG_SYSTEM})
    target_include_directories(${name} SYSTEM INTERFACE "${_deps_inc}" ${ARG_INCLUDES})
    target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
endfunction()

_lumetra_import(ThirdParty::FFmpeg
    LIBS avformat avcodec dav1d swscale swresample avutil z
    SYSTEM ws2_32 secur32 crypt32 bcrypt ole32 user32 gdi32 strmiids mfuuid psapi)
_lumetra_import(ThirdParty::SDL
    LIBS SDL yuv
    INCLUDES "${_deps_inc}/SDL"
    SYSTEM winmm dxguid gdi32 user32
    DEFINES SDL_MAIN_HANDLED)
_lumetra_import(ThirdParty::JPEG LIBS jpeg)
# Built with PUGIXML_WCHAR_MODE: every user must see the same char_t.
_lumetra_import(ThirdParty::PugiXML LIBS pugixml DEFINES PUGIXML_WCHAR_MODE)
_lumetra_import(ThirdParty::DVDNav LIBS dvdnav dvdread)
