#pragma once

// Settings every Malvarin algorithm receives from its manager. In the global namespace, as the
// product's algorithms know it.
class MalvAlgoCfgInterface
{
public:
    virtual ~MalvAlgoCfgInterface() = default;

    void  set_max_morph_time(float sec) { do_set_max_morph_time(sec); }
    float get_max_morph_time() const { return do_get_max_morph_time(); }
    void  set_sensibility(float sensibility) { do_set_sensibility(sensibility); }  // 0..1
    float get_sensibility() const { return do_get_sensibility(); }

protected:
    virtual void  do_set_max_morph_time(float sec)      = 0;
    virtual float do_get_max_morph_time() const         = 0;
    virtual void  do_set_sensibility(float sensibility) = 0;
    virtual float do_get_sensibility() const            = 0;
};
