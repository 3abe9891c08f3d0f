#pragma once

#include "basic/conf/ConfKeyStreamInterface.h"

namespace basic
{

// A value of a data key: a text or a list of values.
class ConfKeyContentInterface : public ConfKeyStreamInterface
{
public:
    // New heap copy, owned by the caller.
    ConfKeyContentInterface* clone() const { return do_clone(); }

protected:
    virtual ConfKeyContentInterface* do_clone() const = 0;
};

}  // namespace basic
