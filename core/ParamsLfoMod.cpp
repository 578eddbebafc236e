#include "core/ParameterLayout.h"

void addLfoParameters(ParameterLayout&) {}

void addMacroModParameters(ParameterLayout&) {}
