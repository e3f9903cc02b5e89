#pragma once

// X errors provoked on purpose, and a handler that counts where they come from: Xlib's one error handler
// for the whole process, seen from a test.

namespace velk::test
{
struct XErrorCounts
{
    int onJuceConnection = 0;
    int onOtherConnections = 0;
};

// Installs a handler that counts every X error that reaches it and passes none on; the destructor puts back
// the handler it replaced.
class CountingXErrorHandler
{
public:
    CountingXErrorHandler();
    ~CountingXErrorHandler();

    XErrorCounts counts() const;
    // Whether Xlib calls this handler now, rather than one installed since.
    bool isInstalled() const;

    CountingXErrorHandler (const CountingXErrorHandler&) = delete;
    CountingXErrorHandler& operator= (const CountingXErrorHandler&) = delete;

private:
    void* replaced = nullptr;
};

// Makes a request that names a window that does not exist and waits for its error, on JUCE's connection or
// on one of the test's own.
void failRequestOnJuceConnection();
void failRequestOnOwnConnection();

// Installs a handler, as a host may at any time, that passes every error on to the one it replaced; the
// destructor puts that one back.
class LaterXErrorHandler
{
public:
    LaterXErrorHandler();
    ~LaterXErrorHandler();

    bool isInstalled() const;

    LaterXErrorHandler (const LaterXErrorHandler&) = delete;
    LaterXErrorHandler& operator= (const LaterXErrorHandler&) = delete;
};
} // namespace velk::test
