#pragma once

namespace mppi
{

class ProgramSlot;

// Starting and stopping a timed morph of the running parameters towards a program. Called by the
// Malvarin algorithms on the audio thread.
class PMorpherCmdInterface
{
public:
    virtual ~PMorpherCmdInterface() = default;

    // [audio] Time in seconds; a start while a morph runs replaces it, from the values reached.
    void start(const ProgramSlot& prog, float sec) { do_start(prog, sec); }
    // [audio] Parameters keep the values they have reached; levels the morph holds back (see
    // PMorpher::MIN_RISE_TIME) glide on to the same point first.
    void stop() { do_stop(); }

protected:
    virtual void do_start(const ProgramSlot& prog, float sec) = 0;
    virtual void do_stop()                                    = 0;
};

}  // namespace mppi
