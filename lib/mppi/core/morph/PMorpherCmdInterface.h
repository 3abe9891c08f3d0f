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
    // [audio] A morph back to a sound captured earlier, which morphed_flag tells whether a
    // morph had made (is_morphed when it was captured): run to its end, it gives that sound
    // back as it was.
    void start_back(const ProgramSlot& prog, float sec, bool morphed_flag)
    {
        do_start_back(prog, sec, morphed_flag);
    }
    // [audio] The running sound is a morph's rather than a program as put in place: from a
    // start on, until a program is put in place or a morph back to an unmorphed sound ends.
    bool is_morphed() const { return do_is_morphed(); }

protected:
    virtual void do_start(const ProgramSlot& prog, float sec)                         = 0;
    virtual void do_stop()                                                            = 0;
    virtual void do_start_back(const ProgramSlot& prog, float sec, bool morphed_flag) = 0;
    virtual bool do_is_morphed() const                                                = 0;
};

}  // namespace mppi
