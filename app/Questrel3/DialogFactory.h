#pragma once

// Shows a modal stop alert with the error and explanation texts and a single "OK" button;
// the constructor returns once the user has dismissed it.
class DialogFactory
{
public:
    DialogFactory(const char* error_0, const char* explanation_0);
    virtual ~DialogFactory() = default;
    DialogFactory(const DialogFactory&)            = delete;
    DialogFactory& operator=(const DialogFactory&) = delete;
};
