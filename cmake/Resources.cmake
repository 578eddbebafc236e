# Resources compiled into the module (binary data targets are added here as they arrive).
include(cmake/FactoryPack.cmake)
