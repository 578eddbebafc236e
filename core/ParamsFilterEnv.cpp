#include "core/ParameterLayout.h"

void addFilterParameters(ParameterLayout&) {}

void addEnvParameters(ParameterLayout&) {}
