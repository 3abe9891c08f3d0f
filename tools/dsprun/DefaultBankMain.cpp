// The factory bank generator: reads the readable bank sources and writes the bundle's
// "static_presets" and "default_preset_bank". The DSP object needs a default bank to start, so it
// starts on a one-program bank in a scratch bundle; the object started on it gives the default
// program every factory program starts from. With --list it prints every parameter's name and
// default text, the names the sources use.
#include "dsprun/BankBuilder.h"
#include "dsprun/DspSession.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{

constexpr int         NBR_PROG        = 12;
constexpr const char* BANK_NAME_ARR[] = {"static_presets", "default_preset_bank"};

void list_params(dsprun::DspSession& session)
{
    ZDMalvarinDsp& dsp = session.use_dsp();
    for (int index = 0; index < dsp.get_nbr_param(); ++index)
    {
        char name_0[256] = {};
        char val_0[256]  = {};
        dsp.get_param_ref(index).get_name(name_0, sizeof(name_0));
        mppi::NormalizedParamInterface& param = dsp.get_param_ref(index);
        param.print_val(val_0, sizeof(val_0));
        std::printf("%d\t%s = %s", index, name_0, val_0);
        if (param.get_range_type() == mppi::NormalizedParamInterface::RangeType_STEPPED)
        {
            // The texts a stepped parameter takes, for whoever writes the sources.
            const float keep = param.get_val();
            std::string last;
            for (int step = 0; step <= dsprun::BankBuilder::NBR_SCAN_STEPS; ++step)
            {
                param.set_val(float(step) / dsprun::BankBuilder::NBR_SCAN_STEPS);
                param.print_val(val_0, sizeof(val_0));
                if (last != val_0) { std::printf("%s%s", last.empty() ? "\t| " : " | ", val_0); }
                last = val_0;
            }
            param.set_val(keep);
        }
        std::printf("\n");
    }
}

// The bank files a folder gets (a bundle's vtpb resources, or any folder), written beside the old
// ones and put in place only once all of them are complete; an object that is not committed
// removes what it wrote and the folders it made, so a failed run leaves the folder as it was.
class BankWriter
{
public:
    static constexpr const char* VTPB_SUB = "/Contents/Resources/vtpb";

    // Into <root><sub>: the folders under root are made as needed, root's own folder must exist.
    // what_0 names the root in messages.
    BankWriter(const std::string& bundle_dir, const char* sub_0, const char* what_0)
        : _vtpb_dir(bundle_dir + sub_0)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path        bundle = fs::path(bundle_dir).lexically_normal();
        if (!bundle.has_filename()) { bundle = bundle.parent_path(); }
        if (fs::exists(bundle, ec) && !fs::is_directory(bundle, ec))
        {
            throw std::runtime_error(what_0 + (" " + bundle_dir) + " is not a folder");
        }
        // The bundle may be new, its folder must not be: a mistyped path makes nothing.
        const fs::path parent = bundle.has_parent_path() ? bundle.parent_path() : fs::path(".");
        if (!fs::is_directory(parent, ec))
        {
            throw std::runtime_error("the folder " + parent.string() + " of " + what_0 + " " +
                                     bundle_dir + " does not exist");
        }
        std::vector<fs::path> missing;
        for (fs::path p = _vtpb_dir; p != parent && !fs::exists(p, ec); p = p.parent_path())
        {
            missing.push_back(p);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        {
            if (!fs::create_directory(*it, ec) && !fs::is_directory(*it))
            {
                throw std::runtime_error("cannot make the folder " + it->string() + ": " +
                                         ec.message());
            }
            _made_dir_arr.push_back(*it);
        }
    }
    ~BankWriter()
    {
        std::error_code ec;
        for (const auto& f : _tmp_arr) { std::filesystem::remove(f.second, ec); }
        // Folders this run made go again; remove() leaves one that is not empty.
        for (auto it = _made_dir_arr.rbegin(); it != _made_dir_arr.rend(); ++it)
        {
            std::filesystem::remove(*it, ec);
        }
    }
    BankWriter(const BankWriter&)            = delete;
    BankWriter& operator=(const BankWriter&) = delete;

    void add(const std::string& name, const mppi::BankManager& bank)
    {
        const std::string path = _vtpb_dir + "/" + name + ".vtpb";
        // Found now, before any bank is replaced.
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        {
            throw std::runtime_error("cannot replace " + path + ": it is not a file");
        }
        std::string tmp = path + ".newXXXXXX";
        const int   fd  = ::mkstemp(tmp.data());
        if (fd < 0)
        {
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        // The writer keeps the mode of the file it replaces: the old bank's, else a usual one.
        struct stat st
        {
        };
        ::fchmod(fd, (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644);
        ::close(fd);
        _tmp_arr.emplace_back(path, tmp);
        const int ret = mppi::VtpbFileOp::save_bank(tmp.c_str(), bank);
        if (ret != 0)
        {
            throw std::runtime_error("cannot write " + path + " (bank writer code " +
                                     std::to_string(ret) + ")");
        }
    }

    void commit()
    {
        for (const auto& [path, tmp] : _tmp_arr)
        {
            if (std::rename(tmp.c_str(), path.c_str()) != 0)
            {
                throw std::runtime_error("cannot replace " + path + ": " + std::strerror(errno));
            }
        }
        _tmp_arr.clear();
        _made_dir_arr.clear();
    }

private:
    std::string                                      _vtpb_dir;
    std::vector<std::pair<std::string, std::string>> _tmp_arr;  // final path, written path
    std::vector<std::filesystem::path>               _made_dir_arr;
};

// Reads and checks every source before anything is written.
std::vector<dsprun::BankSource> read_sources(const std::string& src_dir, const std::string& spl_dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(src_dir, ec))
    {
        throw std::runtime_error("bank source folder " + src_dir + " does not exist");
    }
    if (!std::filesystem::is_directory(spl_dir, ec))
    {
        throw std::runtime_error("factory sample folder " + spl_dir + " does not exist");
    }
    std::vector<dsprun::BankSource> src_arr;
    for (const char* name_0 : BANK_NAME_ARR)
    {
        src_arr.push_back(dsprun::BankSource::parse(
            name_0, dsprun::BankSource::read_file(src_dir + "/" + name_0 + ".txt")));
        const size_t nbr = src_arr.back().use_prog_arr().size();
        if (int(nbr) != NBR_PROG)
        {
            throw dsprun::BankSource::Error("bank \"" + std::string(name_0) +
                                            "\": " + std::to_string(nbr) + " programs, " +
                                            std::to_string(NBR_PROG) + " needed");
        }
    }
    return src_arr;
}

// The DSP object starts on a bundle of its own in the scratch folder, from a one-program boot
// bank: the bundle given is written only once every bank is complete.
std::string make_boot_bundle(const dsprun::ScratchPrefs& scratch)
{
    const std::string run_dir = scratch.get_path() + "/TessaronVX.bundle";
    const std::string vtpb    = run_dir + "/Contents/Resources/vtpb";
    std::error_code   ec;
    std::filesystem::create_directories(vtpb, ec);
    const int ret = dsprun::BankBuilder::write_boot_bank(vtpb + "/default_preset_bank.vtpb");
    if (ret != 0)
    {
        throw std::runtime_error("cannot write the boot bank in " + vtpb + " (bank writer code " +
                                 std::to_string(ret) + ")");
    }
    return run_dir;
}

void start(dsprun::DspSession& session)
{
    const int ret = session.start();
    if (ret != 0)
    {
        throw std::runtime_error("the DSP object did not start (code " + std::to_string(ret) + ")");
    }
}

// One bank of 1 to 12 programs from one source, into <out folder>/<source name>.vtpb.
int write_one_bank(const std::string& run_dir, const std::string& src_path,
                   const std::string& out_dir, const std::string& spl_dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(spl_dir, ec))
    {
        throw std::runtime_error("factory sample folder " + spl_dir + " does not exist");
    }
    const std::string        name = std::filesystem::path(src_path).stem().string();
    const dsprun::BankSource src =
        dsprun::BankSource::parse(name, dsprun::BankSource::read_file(src_path));
    const int nbr = int(src.use_prog_arr().size());
    if (nbr < 1) { throw dsprun::BankSource::Error("bank \"" + name + "\": no program"); }
    dsprun::DspSession session(run_dir);
    start(session);
    mppi::ProgramSlot def_prog;
    session.use_dsp().get_program(def_prog);
    dsprun::BankBuilder builder(session.use_dsp(), def_prog, spl_dir);
    mppi::BankManager   bank(nbr);
    builder.build_bank(src, bank);
    BankWriter writer(out_dir, "", "output folder");
    writer.add(name, bank);
    writer.commit();
    return 0;
}

int run(const std::vector<std::string>& args)
{
    const dsprun::ScratchPrefs scratch("tvx-defaultbank");
    const std::string          run_dir = make_boot_bundle(scratch);
    if (args[0] == "--bank") { return write_one_bank(run_dir, args[1], args[2], args[3]); }
    if (args[0] == "--list")
    {
        dsprun::DspSession session(run_dir);
        start(session);
        list_params(session);
        return 0;
    }
    const std::string&                    bundle_dir = args[0];
    const std::string&                    spl_dir    = args[2];
    const std::vector<dsprun::BankSource> src_arr    = read_sources(args[1], spl_dir);
    dsprun::DspSession                    session(run_dir);
    start(session);
    mppi::ProgramSlot def_prog;
    session.use_dsp().get_program(def_prog);
    dsprun::BankBuilder                             builder(session.use_dsp(), def_prog, spl_dir);
    std::vector<std::unique_ptr<mppi::BankManager>> bank_arr;
    for (const dsprun::BankSource& src : src_arr)
    {
        bank_arr.push_back(std::make_unique<mppi::BankManager>(NBR_PROG));
        builder.build_bank(src, *bank_arr.back());
    }
    BankWriter writer(bundle_dir, BankWriter::VTPB_SUB, "bundle");
    for (size_t i = 0; i < bank_arr.size(); ++i) { writer.add(BANK_NAME_ARR[i], *bank_arr[i]); }
    writer.commit();
    return 0;
}

const char USAGE[] =
    "usage: tvx-defaultbank <bundle folder> <bank source folder> <factory sample folder>\n"
    "       tvx-defaultbank --bank <source.txt> <output folder> <factory sample folder>\n"
    "       tvx-defaultbank --list <bundle folder>\n"
    "Reads static_presets.txt and default_preset_bank.txt from the source folder, checks every\n"
    "program and its samples, and only then replaces the banks in the bundle's\n"
    "Contents/Resources/vtpb (the bundle is made when its folder exists). --list prints every\n"
    "parameter's name and default text, the names the sources use. --bank writes one bank of 1\n"
    "to 12 programs from one source to <output folder>/<source name>.vtpb.\n";

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (dsprun::print_help(args, USAGE)) { return 0; }
    const bool list_flag = (args.size() == 2 && args[0] == "--list");
    const bool bank_flag = (args.size() == 4 && args[0] == "--bank");
    if (!list_flag && !bank_flag && args.size() != 3)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    try
    {
        return run(args);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-defaultbank: %s\n", e.what());
        return 1;
    }
}
