// lumora-batch driven through a shell, as a script would: exit statuses, files written atomically,
// folders, and the report of the built-in spectra against `lumora --json` for the same spectra.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>

#include "spectrum_colorimeter/illuminants.hpp"
#include "spectrum_files/workbook.hpp"
#include "spectrum_files/write.hpp"
#include "spectrum_lumora/assets.hpp"
#include "workbook_fixtures.hpp"

namespace lumora_batch {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every digit a double needs to come back the same.
std::string fmt_exact(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

void spit(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

const char* const led_csv = "nm,LED 450\n380,0\n440,0.2\n450,1\n460,0.2\n780,0\n";

class BatchCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/' ("Name/3"), which would leave its parent folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ranges::replace(name, '/', '_');
    dir_ =
        fs::temp_directory_path() / ("lumora_batch_cli_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir_);
    spit(dir_ / "led.csv", led_csv);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(const std::string& exe, const std::string& arguments) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" + exe + "' " + arguments + " > stdout.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "stdout.txt"),
            slurp(dir_ / "stderr.txt")};
  }
  Outcome batch(const std::string& arguments) { return run(LUMORA_BATCH_EXE, arguments); }

  fs::path dir_;
};

struct StatusCase {
  const char* arguments;
  int status;
  const char* stderr_start;  // the message's beginning, or "" for none
};

class Statuses : public BatchCli, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Statuses, SayWhetherAnythingFailed) {
  spit(dir_ / "limits.json", R"({"LED 450": {"peak_nm": [455, 465]}})");
  spit(dir_ / "bad_limits.json", R"({"LED 450": {"peak": [455, 465]}})");
  const Outcome outcome = batch(GetParam().arguments);
  EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
  EXPECT_TRUE(outcome.err.starts_with(GetParam().stderr_start)) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Statuses,
    ::testing::Values(
        StatusCase{"led.csv", 0, ""},
        StatusCase{"led.csv missing.csv", 1, "lumora-batch: 2 行中 1 行出错，0 行未达限值"},
        StatusCase{"led.csv --limits limits.json", 1,
                   "lumora-batch: 1 行中 0 行出错，1 行未达限值"},
        StatusCase{"", 2, "lumora-batch: 没有输入文件"},
        StatusCase{"led.csv --colour", 2, "lumora-batch: 未知选项 --colour"},
        StatusCase{"led.csv --output report.txt", 2, "lumora-batch: --output 文件须以"},
        StatusCase{"led.csv --format xlsx", 2, "lumora-batch: --format 只接受 csv 或 json"},
        StatusCase{"led.csv --threads 0", 2, "lumora-batch: --threads 须为"},
        StatusCase{"led.csv --observer cie1931", 2,
                   "lumora-batch: --observer 只接受 cie1931_1nm、cie1964_10deg_1nm 或 product"},
        StatusCase{"led.csv --illuminant F2", 2, "lumora-batch: 光源 F2 既不是 D65、A、backlight"},
        StatusCase{"led.csv --limits bad_limits.json", 2,
                   "lumora-batch: bad_limits.json：限值 “LED 450”：未知字段 peak"},
        StatusCase{"led.csv --output no/such/folder/r.csv", 2,
                   "lumora-batch: 写入 no/such/folder/r.csv 失败"},
        StatusCase{"led.csv --white-reference d65", 2,
                   "lumora-batch: --white-reference 只接受 D65、D50、DCI 或 9300K，实际 \"d65\""},
        StatusCase{"led.csv --luminance -5", 2,
                   "lumora-batch: --luminance 须为不小于 0 的有限数（cd/m²），实际 \"-5\""},
        StatusCase{"led.csv --luminance 300nits", 2, "lumora-batch: --luminance 须为"},
        StatusCase{"led.csv --datasheet --white-reference 9300K --luminance 300", 0, ""}));

TEST_F(BatchCli, ReportsAreWrittenWholeOrNotAtAll) {
  spit(dir_ / "report.csv", "old");
  ASSERT_EQ(batch("led.csv --output report.csv --output report.json --output report.xlsx").status,
            0);
  EXPECT_TRUE(slurp(dir_ / "report.csv").starts_with("file,sheet,column,"));
  EXPECT_EQ(nlohmann::json::parse(slurp(dir_ / "report.json"))["rows"].size(), 1u);
  EXPECT_TRUE(slurp(dir_ / "report.xlsx").starts_with("PK\x03\x04"));
  // Nothing but the inputs, the three reports and the captured streams: no temporary file.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 6u);
  EXPECT_EQ(batch("led.csv --output no/r.csv").status, 2);
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(BatchCli, AFolderIsReadWithItsSubfoldersInNameOrder) {
  fs::create_directories(dir_ / "line" / "b");
  spit(dir_ / "line" / "b" / "one.csv", led_csv);
  spit(dir_ / "line" / "a.csv", led_csv);
  spit(dir_ / "line" / ".hidden.csv", "not read");
  spit(dir_ / "line" / "notes.doc", "not read");
  const Outcome outcome = batch("line --format json");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto rows = nlohmann::json::parse(outcome.out)["rows"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["file"], (dir_ / "line" / "a.csv").lexically_relative(dir_).string());
  EXPECT_EQ(rows[1]["file"], "line/b/one.csv");
}

// A subfolder that cannot be listed is one error row, as an unreadable file is, and the rest is
// read; what the folders hold but the batch passes over (a broken link, a FIFO, a link to a
// folder, the temporary of an interrupted write) is named among the warnings. A root test runs the
// program as nobody, as no folder's permissions stop root.
TEST_F(BatchCli, AnUnreadableSubfolderIsOneErrorRowAndSkippedEntriesAreNamed) {
  const fs::path line = dir_ / "line";
  fs::create_directories(line / "locked");
  fs::create_directories(line / "open");
  spit(line / "a.csv", led_csv);
  spit(line / "open" / "b.csv", led_csv);
  spit(line / "locked" / "c.csv", led_csv);
  spit(line / ".a.csv.tmp-12345", "half written");
  fs::create_symlink("gone.csv", line / "broken.csv");
  fs::create_directory_symlink("open", line / "again");
  ASSERT_EQ(::mkfifo((line / "pipe.csv").c_str(), 0644), 0);
  fs::permissions(line / "locked", fs::perms::none);
  const Outcome outcome =
      ::geteuid() == 0 ? run("setpriv", "--reuid=65534 --regid=65534 --clear-groups '" +
                                            std::string(LUMORA_BATCH_EXE) + "' line --format json")
                       : batch("line --format json");
  fs::permissions(line / "locked", fs::perms::owner_all);
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  const auto document = nlohmann::json::parse(outcome.out);
  const auto& rows = document["rows"];
  ASSERT_EQ(rows.size(), 3u) << outcome.out;
  EXPECT_EQ(rows[0]["file"], "line/a.csv");
  EXPECT_EQ(rows[1]["file"], "line/locked");
  EXPECT_TRUE(rows[1]["error"].get<std::string>().starts_with("无法读取文件夹：")) << rows[1];
  EXPECT_EQ(rows[2]["file"], "line/open/b.csv");
  EXPECT_TRUE(rows[2]["error"].is_null()) << rows[2];
  const std::vector<std::string> warnings = document["warnings"];
  const std::vector<std::string> expected = {
      // in name order
      "跳过 line/.a.csv.tmp-12345：中断的写入留下的临时文件 (temporary file of an interrupted "
      "write)",
      "跳过 line/again：指向文件夹的符号链接，未跟随 (link to a folder, not followed)",
      "跳过 line/broken.csv：失效的符号链接 (broken link)", "跳过 line/pipe.csv：命名管道 (FIFO)"};
  EXPECT_EQ(warnings, expected);
  for (const std::string& warning : expected) {
    EXPECT_NE(outcome.err.find("lumora-batch: " + warning + "\n"), std::string::npos) << warning;
  }
}

// The workbook is written beside its target and renamed into place, as the other reports are: it
// needs no system temporary folder, and nothing stays beside it.
TEST_F(BatchCli, TheWorkbookIsWrittenBesideItsTarget) {
  fs::create_directories(dir_ / "out");
  const Outcome outcome = batch("led.csv --output out/r.xlsx");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Outcome without_temp =
      run("env", "TMPDIR=no/such/folder '" + std::string(LUMORA_BATCH_EXE) +
                     "' led.csv --output out/again.xlsx");
  ASSERT_EQ(without_temp.status, 0) << without_temp.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    left.push_back(entry.path().filename().string());
  }
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"again.xlsx", "r.xlsx"}));
  const auto workbook = spectrum_files::read_workbook(slurp(dir_ / "out" / "again.xlsx"),
                                                      spectrum_files::WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value()) << spectrum_files::message(workbook.error());
  EXPECT_NE(workbook->front().text->find("\nled.csv\t"), std::string::npos);
}

// A file name that is not UTF-8 (Latin-1 "é") is written with its stray byte as \xE9 in every
// report, so the reports stay UTF-8 and the XLSX opens.
TEST_F(BatchCli, ANameThatIsNotUtf8IsWrittenEscapedInEveryReport) {
  fs::create_directories(dir_ / "line");
  spit(dir_ / "line" / "caf\xe9.csv", led_csv);
  const Outcome outcome = batch("line --output r.csv --output r.json --output r.xlsx");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string shown = "line/caf\\xE9.csv";
  EXPECT_NE(slurp(dir_ / "r.csv").find("\n" + shown + ","), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(slurp(dir_ / "r.json"))["rows"][0]["file"], shown);
  const auto workbook =
      spectrum_files::read_workbook(slurp(dir_ / "r.xlsx"), spectrum_files::WorkbookFormat::xlsx);
  ASSERT_TRUE(workbook.has_value()) << spectrum_files::message(workbook.error());
  ASSERT_TRUE(workbook->front().text.has_value());
  EXPECT_NE(workbook->front().text->find("\n" + shown + "\t"), std::string::npos);
}

// FILE#COLUMN, as an input or as the illuminant, is that column alone in a file of its own: the
// same rows, figure for figure.
TEST_F(BatchCli, OneColumnOfATableIsThatColumnAlone) {
  using spectrum_files::test::SheetRows;
  const std::string x = "nm,x\n380,0\n440,0.2\n450,1\n460,0.2\n780,0\n";
  spit(dir_ / "alone.csv", x);
  spit(dir_ / "mixed.csv", "nm,y,x\n380,1,0\n440,1,0.2\n450,1,1\n460,1,0.2\n780,1,0\n");
  spit(dir_ / "white.csv", "nm,white\n380,40\n480,110\n580,95\n680,80\n780,60\n");
  spit(dir_ / "lights.csv",
       "nm,warm,white\n380,10,40\n480,30,110\n580,70,95\n680,100,80\n780,120,60\n");
  const SheetRows sheet = {{std::string("nm"), std::string("x")},
                           {380.0, 0.0},
                           {440.0, 0.2},
                           {450.0, 1.0},
                           {460.0, 0.2},
                           {780.0, 0.0}};
  spit(dir_ / "book.xlsx",
       spectrum_files::test::xlsx_of({{"S1", {{std::string("nm")}}}, {"S2", sheet}}));
  const auto rows_of = [this](const std::string& arguments) {
    const Outcome outcome = batch(arguments + " --format json");
    EXPECT_EQ(outcome.status, 0) << arguments << ": " << outcome.err;
    auto document = nlohmann::json::parse(outcome.out);
    for (auto& row : document["rows"]) {
      row.erase("file");
      row.erase("sheet");
    }
    return document;
  };
  const auto alone = rows_of("alone.csv");
  ASSERT_EQ(alone["rows"].size(), 1u);
  for (const char* input : {"mixed.csv#x", "mixed.csv#1", "book.xlsx#x"}) {
    EXPECT_EQ(rows_of(input)["rows"], alone["rows"]) << input;
  }
  const auto under_white = rows_of("alone.csv --filters --illuminant white.csv");
  const auto under_column = rows_of("alone.csv --filters --illuminant lights.csv#white");
  EXPECT_EQ(under_column["rows"], under_white["rows"]);
  EXPECT_EQ(under_column["illuminant"]["x"], under_white["illuminant"]["x"]);
  EXPECT_EQ(under_column["illuminant"]["y"], under_white["illuminant"]["y"]);
  EXPECT_NE(rows_of("alone.csv --filters --illuminant lights.csv#warm")["rows"],
            under_white["rows"]);

  const Outcome unknown = batch("mixed.csv#z --format json");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(nlohmann::json::parse(unknown.out)["rows"][0]["error"],
            "没有名为 “z” 的列；可选：“y”、“x”");
  const Outcome light = batch("alone.csv --illuminant lights.csv#2");
  EXPECT_EQ(light.status, 2);
  EXPECT_TRUE(
      light.err.starts_with("lumora-batch: 光源文件无法使用：lights.csv：列序号 2 超出范围"))
      << light.err;
}

// The built-in colour filters under the default design's backlight white are the panel's
// primaries of `lumora --json '{"panel": {}}'`; its white, the report's backlight: to the bit
// when both measure with the same observer, whichever it is.
class SameObserver : public BatchCli, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameObserver, BuiltInSpectraGiveTheNumbersOfLumoraJson) {
  const std::string observer = GetParam();
  const auto cf_r = spectrum_lumora::builtin_cf_r().value().intensities;
  const auto cf_g = spectrum_lumora::builtin_cf_g().value().intensities;
  const auto cf_b = spectrum_lumora::builtin_cf_b().value().intensities;
  using Span = std::span<const double, spectrum_grid::count>;
  const std::vector<spectrum_files::NamedValues> columns = {
      {"CF_R", Span(cf_r.data(), spectrum_grid::count)},
      {"CF_G", Span(cf_g.data(), spectrum_grid::count)},
      {"CF_B", Span(cf_b.data(), spectrum_grid::count)}};
  spit(dir_ / "filters.csv", spectrum_files::write_csv(columns).value());
  // The white and the channels as `lumora` writes them.
  const Outcome lumora = run(LUMORA_EXE, R"(--json '{"panel": {}, "observer": ")" + observer +
                                             R"("}' --spectra-out white.csv)");
  ASSERT_EQ(lumora.status, 0) << lumora.err;
  const auto report = nlohmann::json::parse(lumora.out)["report"]["panel"];

  const Outcome outcome = batch(std::string("filters.csv white.csv --illuminant backlight ") +
                                "--emitters --format json --observer " + observer);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto rows = nlohmann::json::parse(outcome.out)["rows"];
  const Outcome filters =
      batch("filters.csv --illuminant backlight --format json --observer " + observer);
  ASSERT_EQ(filters.status, 0) << filters.err;
  const auto filter_rows = nlohmann::json::parse(filters.out)["rows"];
  ASSERT_EQ(filter_rows.size(), 3u);
  const char* keys[] = {"r", "g", "b"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& primary = report["primaries"][keys[i]];
    EXPECT_EQ(filter_rows[i]["class"], "filter");
    EXPECT_EQ(filter_rows[i]["x"], primary["xy"][0]) << keys[i];
    EXPECT_EQ(filter_rows[i]["y"], primary["xy"][1]) << keys[i];
    EXPECT_EQ(filter_rows[i]["u_prime"], primary["uv"][0]) << keys[i];
  }
  // white.csv: the white first, then the three channels.
  const auto& white = rows[3];
  EXPECT_EQ(white["x"], report["backlight"]["xy"][0]);
  EXPECT_EQ(white["y"], report["backlight"]["xy"][1]);
  EXPECT_EQ(white["cct_k"], report["backlight"]["cct_k"]);
  EXPECT_EQ(white["ler_lm_per_w"], report["backlight"]["ler_lm_per_w"]);
}

INSTANTIATE_TEST_SUITE_P(Cli, SameObserver,
                         ::testing::Values("product", "cie1931_1nm", "cie1964_10deg_1nm"));

// Without --observer the batch measures with the CIE 1931 1 nm table, not the design program's.
TEST_F(BatchCli, MeasuresWithTheCie1nmObserverUnlessToldOtherwise) {
  const Outcome plain = batch("led.csv --format json");
  const Outcome cie = batch("led.csv --format json --observer cie1931_1nm");
  const Outcome product = batch("led.csv --format json --observer product");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, cie.out);
  EXPECT_NE(plain.out, product.out);
}

// The CIE's LED illuminants, measured as emitters with the CIE 1931 1 nm observer, land on the
// chromaticities CIE 015:2018 publishes for them (Table 12.2, four decimals; the same values in
// the CIE dataset's documentation, DOI 10.25039/CIE.DS.dhcw57sd). Published to four decimals,
// so half a unit of the last digit is rounding: the tolerance is 1e-4.
TEST_F(BatchCli, CieLedIlluminantsGiveTheirPublishedChromaticities) {
  struct Published {
    const char* column;
    double x;
    double y;
  };
  const Published published[] = {
      {"LED_B1", 0.4560, 0.4078},   {"LED_B2", 0.4357, 0.4012}, {"LED_B3", 0.3756, 0.3723},
      {"LED_B4", 0.3422, 0.3502},   {"LED_B5", 0.3118, 0.3236}, {"LED_BH1", 0.4474, 0.4066},
      {"LED_RGB1", 0.4557, 0.4211}, {"LED_V1", 0.4548, 0.4044}, {"LED_V2", 0.3781, 0.3775}};
  const Outcome outcome = batch(std::string("'") + LUMORA_LED_ILLUMINANTS_CSV +
                                "' --emitters --observer cie1931_1nm --format json");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto rows = nlohmann::json::parse(outcome.out)["rows"];
  ASSERT_EQ(rows.size(), std::size(published));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["column"], published[i].column);
    EXPECT_NEAR(rows[i]["x"].get<double>(), published[i].x, 1e-4) << published[i].column;
    EXPECT_NEAR(rows[i]["y"].get<double>(), published[i].y, 1e-4) << published[i].column;
  }
}

// The CIE D65 table written as a measured file: with --datasheet its melanopic DER is 1 and its
// EDL the luminance given (CIE S 026 takes D65 as its reference); the D65 white is a fraction of a
// JNCD away. --white-reference alone asks for the same figures from another white, and the reports
// without these options keep their columns.
TEST_F(BatchCli, DatasheetFiguresOfTheD65Table) {
  std::string text = "nm,D65\n";
  const auto d65 = spectrum_colorimeter::cie_d65();
  for (std::size_t i = 0; i < d65.size(); ++i) {
    text += std::to_string(380 + i) + "," + fmt_exact(d65[i]) + "\n";
  }
  spit(dir_ / "d65.csv", text);
  const Outcome outcome = batch("d65.csv --emitters --datasheet --luminance 120 --format json");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto document = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(document["white_reference"]["name"], "D65");
  const auto& row = document["rows"][0];
  EXPECT_NEAR(row["melanopic_der"].get<double>(), 1, 1e-12);
  EXPECT_NEAR(row["melanopic_edl_cd_m2"].get<double>(), 120, 1e-9);
  EXPECT_NEAR(row["melanopic_elr_mw_per_lm"].get<double>(), 1.3262, 5e-5);
  EXPECT_LT(row["white_jncd"].get<double>(), 0.1);

  const Outcome d50 = batch("d65.csv --emitters --white-reference D50");
  ASSERT_EQ(d50.status, 0) << d50.err;
  EXPECT_NE(d50.out.find("melanopic_der"), std::string::npos);
  EXPECT_EQ(d50.out.find("melanopic_edl_cd_m2"), std::string::npos) << "no luminance, no EDL";
  EXPECT_NE(d50.out.find(",D50,"), std::string::npos);
  const Outcome plain = batch("d65.csv --emitters");
  EXPECT_EQ(plain.out.find("melanopic"), std::string::npos);
  EXPECT_EQ(plain.out.find("white_"), std::string::npos);
}

}  // namespace
}  // namespace lumora_batch
