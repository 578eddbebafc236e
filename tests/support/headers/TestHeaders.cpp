// The program that owns the test programs' precompiled header (JUCE and GoogleTest): it does nothing.
int main()
{
    return 0;
}
