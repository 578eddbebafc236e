#include "core/ParameterLayout.h"

void addVoiceParameters(ParameterLayout&) {}

void addOscParameters(ParameterLayout&) {}

void addSubNoiseParameters(ParameterLayout&) {}
