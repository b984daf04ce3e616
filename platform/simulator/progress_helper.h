#pragma once

/// The main plug-in's way to the renderer's progress display. Any thread may call it.
class RenderProgressHelper {
public:
    virtual bool getAbort() = 0;
    virtual void setAbort(int abort) = 0;
    /// Shows the text on a user-interface thread; on any other it goes to the renderer's error output.
    virtual void reportError(const char* text) = 0;

protected:
    ~RenderProgressHelper() = default;
};
