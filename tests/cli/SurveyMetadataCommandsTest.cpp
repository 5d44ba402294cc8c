// Survey metadata on cleaned copies, editing GUANO in place, reading cleaned copies back
// and the map exports, judged from outside: the GUANO reader of tests/tools, python's
// json module and xmllint.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "core/datafiles/RecordingFixture.h"
#include "datafiles/Guano.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::ReadBytes;
using test::ShellQuote;
using test::TempDir;
using test::Tk6200;
using test::WriteBytes;
namespace fs = std::filesystem;

using test::Have;
// What the independent GUANO reader prints for a file ("key<TAB>value" lines), and its
// exit status.
int ReadWithGuanoReader(const std::string& path, std::string* out) {
  // Both paths go through ShellQuote because the command is one shell string. The exit status is
  // returned apart from the text, so callers can require that the reader accepted the chunk and
  // print its output when it did not.
  return test::RunCommand("python3 " +
                              ShellQuote(std::string(TK6200_TEST_TOOLS) + "/guano_reader.py") +
                              " " + ShellQuote(path),
                          out);
}

// One expected text is compared with four results: the fields of the cleaned copy, the fields
// guano shows for the untouched recording under the same options, what info prints for the copy,
// and the copy made by the batch form. A change to the field order or formatting has to show up in
// all of them alike.
TEST(SurveyMetadata, CleanWritesTheFieldsOfTheFileAndTheCommandLine) {
  TempDir dir;
  test::BlockFields f;
  f.gpsTime = "";  // no GPS time: the user's zone gives the offset
  const std::string source = dir.File("REC.WAV");
  // At two bytes a sample, 768 bytes are 384 samples; at 384000 Hz that is the 0.001 seconds
  // expected as Length.
  WriteBytes(source, test::MakeRecording(f, 244, 768));
  // The first line starts with # and must not turn up as a field. The Note here is also given on
  // the command line, which tests which of the two wins.
  test::WriteText(dir.File("site.txt"),
                  "# pond survey\nNABat|Site Name: Pond 4\nNABat|Grid Cell GRTS ID: 1234\n"
                  "Note: from the file\n");
  // The doubled backslash in C++ passes a backslash and an n as two characters. The expected
  // output shows them in the same form, so a note of two lines still takes one line of the
  // listing.
  Outcome r =
      Tk6200({"clean", source, "--tz", "+01:00", "--meta-file", dir.File("site.txt"), "--meta",
              "Note: line one\\nline two", "--meta", "Species Manual ID: Pipnat"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string copy = dir.File("REC_c.WAV");
  // The command line's Note replaces the file's value but keeps the place it had there, before
  // Species Manual ID, which only the command line gives. The Timestamp is the recording's clock
  // time with the --tz offset appended, not shifted by it.
  const std::string expected =
      "GUANO|Version: 1.0\nMake: Orvanet\nModel: TK6200\n"
      "Firmware Version: TK6200   V1.23 2010-02-01\nTimestamp: 2010-03-15T12:34:56+01:00\n"
      "Loc Position: 52.524267 13.40205\nOriginal Filename: R0001.WAV\n"
      "Samplerate: 384000\nLength: 0.001\n"
      "NABat|Site Name: Pond 4\nNABat|Grid Cell GRTS ID: 1234\nNote: line one\\nline two\n"
      "Species Manual ID: Pipnat\n";
  EXPECT_EQ(Tk6200({"guano", copy}).out, expected);
  EXPECT_EQ(Tk6200({"guano", source, "--tz", "+01:00", "--meta-file", dir.File("site.txt"),
                    "--meta", "Note: line one\\nline two", "--meta", "Species Manual ID: Pipnat"})
                .out,
            expected);
  // info shows a cleaned copy's fields and saves them.
  EXPECT_EQ(Tk6200({"info", copy}).out, expected);
  Outcome saved = Tk6200({"info", copy, "--save", dir.File("info.txt")});
  EXPECT_EQ(saved.code, 0) << saved.err;
  // The first field is 18 characters, so 20 characters take in the line end as well: the saved
  // file has CRLF where standard output has a bare newline.
  EXPECT_EQ(test::ReadText(dir.File("info.txt")).substr(0, 20), "GUANO|Version: 1.0\r\n");
  if (Have("python3")) {
    std::string read;
    EXPECT_EQ(ReadWithGuanoReader(copy, &read), 0) << read;
    EXPECT_NE(read.find("NABat|Grid Cell GRTS ID\t1234\n"), std::string::npos) << read;
  }

  // The same fields on a batch into a folder.
  fs::create_directories(dir.File("out"));
  r = Tk6200({"clean", "--to", dir.File("out"), source, "--tz", "+01:00", "--meta-file",
              dir.File("site.txt"), "--meta", "Note: line one\\nline two", "--meta",
              "Species Manual ID: Pipnat"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Tk6200({"guano", dir.File("out/REC_c.WAV")}).out, expected);
}

// These are well-formed command lines with bad values, so the exit code is 1 and not the 2 of a
// usage error. The message is compared whole, and the default copy name must not exist afterwards.
TEST(SurveyMetadata, WrongFieldsOrZonesWriteNothing) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  WriteBytes(source, test::MakeRecording(test::BlockFields{}));
  test::WriteText(dir.File("bad.txt"), "Note: fine\nno colon here\n");
  struct Case {
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {{"--meta", "no colon"}, "Not a 'KEY: VALUE' field: 'no colon'\n"},
      {{"--meta", "GUANO|Version: 2"}, "GUANO|Version is written by the program\n"},
      {{"--meta", "Note: M\xFC"}, "'Note' is not UTF-8 text\n"},
      {{"--meta-file", dir.File("bad.txt")},
       "File '" + dir.File("bad.txt") + "': Line 2: Not a 'KEY: VALUE' field: 'no colon here'\n"},
      {{"--meta-file", dir.File("none.txt")},
       "Unable to read file '" + dir.File("none.txt") + "'!\n"},
      {{"--tz", "+15:00"}, "Not a UTC offset: '+15:00' (from -12:00 to +14:00, as +02:00)\n"},
#ifdef _WIN32
      // Windows has no zone database the program reads: offsets only.
      {{"--tz", "Mars/Olympus"},
       "Time zone names are not known here: give the offset, as +02:00\n"},
#else
      {{"--tz", "Mars/Olympus"},
       "Unknown time zone 'Mars/Olympus' (a zone such as Europe/Berlin, or an offset such as "
       "+02:00)\n"},
#endif
  };
  for (const auto& c : cases) {
    // The last option is the offending value, which tells the cases apart in a failure report.
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> args{"clean", source};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome r = Tk6200(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_FALSE(fs::exists(dir.File("REC_c.WAV")));
  }
}

// A plain copy has no chunk: fields asked for with it are a wrong command line, not lost.
TEST(SurveyMetadata, PlainCopiesRefuseFieldsTheyCannotHold) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  WriteBytes(source, test::MakeRecording(test::BlockFields{}));
  // Only the first element spells out its type: the list's element type is deduced from it, and
  // the other braces convert to it. The --meta-file case names the recording itself, which is no
  // list of fields, yet the refusal must still be the one about plain copies.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--meta", "Note: x"},
                                                  {"--meta-file", source},
                                                  {"--tz", "+01:00"}}) {
    std::vector<std::string> args{"clean", source, "--plain"};
    args.insert(args.end(), options.begin(), options.end());
    Outcome r = Tk6200(args);
    EXPECT_EQ(r.code, 2) << options[0];
    EXPECT_NE(r.err.find("a plain copy has no GUANO chunk"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.File("REC_c.WAV")));
  }
}

// The copy's bytes are taken before and after the edit and compared up to the end of the samples;
// the fields behind them are then checked through the guano command and, where python3 exists, by
// the independent reader.
TEST(GuanoEditCommand, ChangesFieldsInPlaceAndKeepsTheSamples) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  // The sample size is odd on purpose: RIFF pads such a chunk to an even length, so the samples of
  // the copy end at 44 + 1001 + 1 = 1046.
  WriteBytes(source, test::MakeRecording(test::BlockFields{}, 244, 1001));
  ASSERT_EQ(Tk6200({"clean", source}).code, 0);
  const std::string copy = dir.File("REC_c.WAV");
  const auto before = ReadBytes(copy);
  Outcome r = Tk6200({"guano", "edit", copy, "--set", "NABat|Site Name: Pond", "--set",
                      "Note: checked", "--remove", "ORV|GPS Time"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Changed 1 of 1 files\n");
  const auto after = ReadBytes(copy);
  // Header and samples (with the odd data chunk's pad byte) unchanged; only the RIFF size
  // and the chunk after them differ.
  const size_t samplesEnd = 44 + 1001 + 1;
  // This has to be fatal: the comparison below reads the new file up to that offset.
  ASSERT_GT(after.size(), samplesEnd);
  // Bytes 0 to 7 are left out because they hold the RIFF tag and the size, which changes with the
  // length of the fields.
  EXPECT_TRUE(std::equal(before.begin() + 8, before.begin() + samplesEnd, after.begin() + 8));
  // The RIFF size does not count its own eight-byte chunk header.
  EXPECT_EQ(test::GetLe32(after, 4), after.size() - 8);
  Outcome shown = Tk6200({"guano", copy});
  EXPECT_NE(shown.out.find("Original Filename: R0001.WAV\n"), std::string::npos);
  EXPECT_EQ(shown.out.find("ORV|GPS Time"), std::string::npos);
  // The two new lines are 22 and 14 characters long, 36 together: fields that were not there
  // before go to the end, in the order of the options.
  EXPECT_EQ(shown.out.substr(shown.out.size() - 36), "NABat|Site Name: Pond\nNote: checked\n");
  if (Have("python3")) {
    std::string read;
    EXPECT_EQ(ReadWithGuanoReader(copy, &read), 0) << read;
  }

  // Usage errors change nothing.
  EXPECT_EQ(Tk6200({"guano", "edit", copy}).code, 2);
  // Here the command line is complete but its value is refused, so the code is 1, whereas an edit
  // without any change to make gives 2.
  EXPECT_EQ(Tk6200({"guano", "edit", copy, "--remove", "GUANO|Version"}).code, 1);
  EXPECT_EQ(Tk6200({"guano", "edit", copy, "--set", "bad"}).code, 1);
  // A file that cannot be edited does not stop the ones after it: the second is still changed, and
  // the exit code reports the failure.
  Outcome missing = Tk6200({"guano", "edit", dir.File("none.wav"), copy, "--set", "Note: x"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "Changed 1 of 2 files\n");
  EXPECT_EQ(Tk6200({"guano"}).code, 2);
}

// Three recordings give two points: one in the south and west for the signs, one without a fix
// that must be left out, and one known only through its cleaned copy.
TEST(MapExport, GeoJsonGpxAndKmlReadByIndependentReaders) {
  TempDir dir;
  test::BlockFields f;
  f.latitude = "S 33 52.000";
  f.longitude = "W 070 30.000";
  f.date = "100315233000";
  f.gpsTime = "02:30:00";  // UTC-3
  // The name holds the characters that XML and JSON must escape. Its position is 33 + 52/60 =
  // 33.866667 degrees south and 70.5 west, both negative in the exports.
  WriteBytes(dir.File("A<&>'\".WAV"), test::MakeRecording(f));
  f.latitude = "no fix";
  WriteBytes(dir.File("NOFIX.WAV"), test::MakeRecording(f));
  // A cleaned copy is listed from its GUANO fields.
  f.latitude = "N 52 31.456";
  // 52 + 31.456/60 is 52.524267 and 13 + 24.123/60 is 13.40205, the values expected of the copy.
  f.longitude = "E 013 24.123";
  WriteBytes(dir.File("C.WAV"), test::MakeRecording(f));
  ASSERT_EQ(Tk6200({"clean", dir.File("C.WAV"), dir.File("C_clean.WAV")}).code, 0);
  // Without this the original would be listed beside its copy as a third point.
  fs::remove(dir.File("C.WAV"));

  const std::string folder = dir.Path().string();
  for (const char* kind : {"geojson", "gpx", "kml"}) {
    Outcome r = Tk6200({"list", folder, "--format", kind});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string path = dir.File(std::string("map.") + kind);
    // No --format is given here, so the kind has to follow from the extension of the path, and the
    // file must equal what --format printed.
    ASSERT_EQ(Tk6200({"list", folder, "--export", path}).code, 0);
    EXPECT_EQ(test::ReadText(path), r.out) << kind;
  }
  if (Have("python3")) {
    std::string out;
    ASSERT_EQ(test::RunCommand(
                  "python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\"));"
                  "[print(p[\"properties\"][\"name\"], p[\"geometry\"][\"coordinates\"],"
                  " p[\"properties\"][\"time\"]) for p in d[\"features\"]]' " +
                      ShellQuote(dir.File("map.geojson")),
                  &out),
              0)
        << out;
    // Longitude first; the recording without a fix is no point.
    EXPECT_EQ(out,
              "A<&>'\".WAV [-70.5, -33.866667] 2010-03-15T23:30:00-03:00\n"
              "C_clean.WAV [13.40205, 52.524267] 2010-03-15T23:30:00-03:00\n");
  }
  // The skip comes this late so that the GeoJSON checks above run even without xmllint.
  if (!Have("xmllint")) GTEST_SKIP() << "no xmllint (Debian package libxml2-utils)";
  for (const char* kind : {"gpx", "kml"}) {
    std::string out;
    EXPECT_EQ(test::RunCommand(
                  "xmllint --noout " + ShellQuote(dir.File(std::string("map.") + kind)), &out),
              0)
        << kind;
  }
  std::string points;
  // The elements are matched by local-name() because GPX puts them in a namespace, where a plain
  // wpt would find nothing. The union comes back in document order, so the expected text also
  // fixes that time precedes name. The time is in UTC: 23:30 at -03:00 is 02:30 on the next day.
  ASSERT_EQ(test::RunCommand("xmllint --xpath \"//*[local-name()='wpt']/@lat | "
                             "//*[local-name()='wpt']/@lon | //*[local-name()='time']/text() | "
                             "//*[local-name()='name']/text()\" " +
                                 ShellQuote(dir.File("map.gpx")),
                             &points),
            0);
  // xmllint writes the text it parsed escaped again: the name came through whole.
  EXPECT_EQ(points,
            " lat=\"-33.866667\"\n lon=\"-70.5\"\n2010-03-16T02:30:00Z\nA&lt;&amp;&gt;'\".WAV\n"
            " lat=\"52.524267\"\n lon=\"13.40205\"\n2010-03-16T02:30:00Z\nC_clean.WAV\n");
  std::string coordinates;
  ASSERT_EQ(test::RunCommand("xmllint --xpath \"//*[local-name()='coordinates']/text()\" " +
                                 ShellQuote(dir.File("map.kml")),
                             &coordinates),
            0);
  // KML puts longitude first, unlike the lat and lon attributes above.
  EXPECT_EQ(coordinates, "-70.5,-33.866667\n13.40205,52.524267\n");
}

}  // namespace
}  // namespace tk6200::cli
