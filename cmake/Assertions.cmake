# JUCE's assertions in an optimised build (-DVF_JUCE_ASSERTIONS=ON, meant for the clang sanitizer
# tree). With JUCE_LOG_ASSERTIONS every jassert is compiled in (JUCE's own, ours, and those of the
# JUCE copy inside the built plug-in module that the host tests load), and one that fails writes
# "JUCE Assertion failure in <file>:<line>" through juce::Logger (to standard error, as no logger is
# installed) and carries on. Each test registered in tests/CMakeLists.txt fails when its output has
# that line.
option(VF_JUCE_ASSERTIONS "Compile JUCE's assertions in, logged instead of breaking" OFF)
if(VF_JUCE_ASSERTIONS)
    target_compile_definitions(VirenFlux PUBLIC JUCE_LOG_ASSERTIONS=1)
endif()
