# Linux build: the Win32 GUI through Winelib, the POSIX backend for OS services.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER winegcc-stable)
set(CMAKE_CXX_COMPILER wineg++-stable)
set(CORVANE_WINELIB ON CACHE BOOL "" FORCE)
