# Resources compiled into the module (binary data targets are added here as they arrive).
include(${CMAKE_CURRENT_LIST_DIR}/HostTools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Wavetables.cmake)
include(cmake/FactoryPack.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Fonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/EditorResources.cmake)
