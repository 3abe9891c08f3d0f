// main() of every benchmark executable. Google Benchmark's own CSV reporter stops the program
// when a benchmark reports a counter that the first one did not; this one collects every run and
// writes the CSV at the end, with one column per counter seen anywhere (empty where absent).

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{

// Wraps a field in quotes and doubles the quotes inside it, so a"b becomes "a""b" and a comma in a
// name or label does not split the column.
std::string quoted(const std::string& s)
{
    std::string r = "\"";
    for (char c : s)
    {
        if (c == '"') { r += '"'; }
        r += c;
    }
    return r + "\"";
}

// Rows cannot be written as runs arrive, because the header needs the counter names of all of
// them. ReportRuns() therefore only stores, and Finalize() prints the header and then the rows.
class CsvReporter : public benchmark::BenchmarkReporter
{
public:
    // The file reporter's error stream is the file itself: no context lines there.
    explicit CsvReporter(bool context_flag) : _context_flag(context_flag) {}

    bool ReportContext(const Context& context) override
    {
        if (_context_flag) { PrintBasicContext(&GetErrorStream(), context); }
        return true;
    }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& r : reports)
        {
            _runs.push_back(r);
            // The set drops duplicates and keeps the names sorted, which gives the header and
            // every row the same column order.
            for (const auto& c : r.counters) { _counter_names.insert(c.first); }
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,"
               "label,error_occurred,error_message";
        for (const std::string& c : _counter_names)
        {
            // These two arrive as counters but already have fixed columns, so they are left out
            // here, in print_run() and in nbr_extra_columns().
            if (c != "bytes_per_second" && c != "items_per_second") { out << ',' << quoted(c); }
        }
        out << '\n';
        for (const Run& r : _runs) { print_run(out, r); }
        out.flush();
    }

private:
    void print_run(std::ostream& out, const Run& r) const
    {
        out << quoted(r.benchmark_name()) << ',';
        if (r.error_occurred)
        {
            // With the comma after the name, eight commas put "true" in the ninth column,
            // error_occurred. One comma per extra counter then keeps the row as wide as the
            // header.
            out << ",,,,,,,true," << quoted(r.error_message);
            for (std::size_t i = 0; i < nbr_extra_columns(); ++i) { out << ','; }
            out << '\n';
            return;
        }
        out << r.iterations << ',' << r.GetAdjustedRealTime() << ',' << r.GetAdjustedCPUTime()
            << ',' << benchmark::GetTimeUnitString(r.time_unit) << ',';
        print_counter(out, r, "bytes_per_second");
        out << ',';
        print_counter(out, r, "items_per_second");
        // The two commas after the label leave error_occurred and error_message empty; each
        // counter below brings its own leading comma.
        out << ',' << quoted(r.report_label) << ",,";
        for (const std::string& c : _counter_names)
        {
            if (c == "bytes_per_second" || c == "items_per_second") { continue; }
            out << ',';
            print_counter(out, r, c);
        }
        out << '\n';
    }

    static void print_counter(std::ostream& out, const Run& r, const std::string& name)
    {
        const auto it = r.counters.find(name);
        // An absent counter prints nothing, not zero; the caller writes the separators.
        if (it != r.counters.end()) { out << it->second.value; }
    }

    std::size_t nbr_extra_columns() const
    {
        // count() on a set gives 0 or 1, so three names including both fixed ones leave 3 - 1 - 1
        // = 1.
        return _counter_names.size() - _counter_names.count("bytes_per_second") -
               _counter_names.count("items_per_second");
    }

    bool                  _context_flag;
    std::vector<Run>      _runs;
    std::set<std::string> _counter_names;
};

}  // namespace

int main(int argc, char** argv)
{
    bool csv_flag     = false;  // --benchmark_format=csv
    bool csv_out_flag = false;  // --benchmark_out_format=csv (with --benchmark_out=<file>)
    bool out_flag     = false;
    // Scanned before Initialize(), which removes the flags it recognises from argv.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--benchmark_format=csv") == 0) { csv_flag = true; }
        if (std::strcmp(argv[i], "--benchmark_out_format=csv") == 0) { csv_out_flag = true; }
        // The 16 characters include the equals sign, so --benchmark_out_format= does not match.
        if (std::strncmp(argv[i], "--benchmark_out=", 16) == 0) { out_flag = true; }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) { return 1; }
    CsvReporter display(true);
    CsvReporter file(false);
    // The library ends the program if it gets a file reporter without an output file, so both
    // flags are required. A null display reporter lets it choose the console one from its own
    // flags.
    if (csv_out_flag && out_flag)
    {
        benchmark::RunSpecifiedBenchmarks(csv_flag ? &display : nullptr, &file);
    }
    else if (csv_flag) { benchmark::RunSpecifiedBenchmarks(&display); }
    else { benchmark::RunSpecifiedBenchmarks(); }
    benchmark::Shutdown();
    return 0;
}
