// The struct generator refuses a converter it cannot build, so no public struct is ever
// left without its converter by a renamed or missing record.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct GeneratorRun {
    int status = -1;
    std::string output;
};

// Runs the generator on one table file; its standard error is kept.
GeneratorRun generate(const std::string& table) {
    char pattern[] = "/tmp/kvi-structs-gen-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::ofstream(dir + "/KvStructs.tsv") << table;
    const std::string source = KV_SOURCE_DIR;
    const std::string command = "python3 '" + source + "/kvi/gen/gen_structs.py' --schema '" + dir +
                                "' --records '" + source + "/qzservice/schema' --out '" + dir +
                                "/out' 2> '" + dir + "/stderr'";
    GeneratorRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(dir + "/stderr");
    run.output.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    std::system(("rm -rf '" + dir + "'").c_str());
    return run;
}

const char* const kStruct = "S\tCProbe\nM\tm_nBrokerType\tint\t0\n";

TEST(StructsGenerator, BuildsAConverterOfAnExistingRecord) {
    const GeneratorRun run =
        generate(std::string(kStruct) +
                 "C\tCProbe\tCAccountInfo\ttyped\nF\tm_nBrokerType\tcopy\tm_nBrokerType\n");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(StructsGenerator, RefusesAMissingRecordOrMember) {
    struct Case {
        const char* converter;
        const char* named;
    } cases[] = {
        {"C\tCProbe\tNoSuchRecord\ttyped\nF\tm_nBrokerType\tcopy\tm_nBrokerType\n", "NoSuchRecord"},
        {"C\tCProbe\tCAccountInfo\ttyped\nF\tm_nBrokerType\tcopy\tm_nNoSuchMember\n",
         "m_nNoSuchMember"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = generate(std::string(kStruct) + c.converter);
        EXPECT_NE(run.status, 0) << c.converter;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
}

}  // namespace
