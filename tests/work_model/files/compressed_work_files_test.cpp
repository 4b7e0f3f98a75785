// Compressed work files: whole-file compression, the content test, and the load and save steps of
// the work-file commands on ".DMEZ" / ".DMFZ" and on compressed content under other names.
#include "work_model/files/compressed_work_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine_setup/settings/work_settings.h"
#include "platform/os/lzms_buffer.h"
#include "work_model/work_creation.h"
#include "work_model/files/work_files.h"
#include "tests/work_model/files/work_file_test_support.h"

namespace {

const double kNoOrigin[3] = {0, 0, 0};
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Builds a 20 x 15 x 10 box at pitch 0.5 and decorates it with attributes, values, a split ray, a
// long ray and an emptied ray. The ASSERT leaves only this helper on failure, so the calling test
// goes on with whatever the record holds.
void MakeDecoratedBox(WorkModel* work)
{
    const double box[6] = {0, 0, 0, 20, 15, 10};
    ASSERT_EQ(CreateBoxWorkIdentity(work, box, 0.5), 1);
    DecorateWork(work);
}

// Saves under a ".DMEZ" name and checks three things: the bytes are compressed, they decompress to
// exactly what SerializeWorkModelDme produces, and both load entry points rebuild the saved work.
TEST(CompressedWorkFiles, SavedDmezLoadsBackIdentical)
{
    TempFolder folder;
    WorkHolder saved, loaded;
    MakeDecoratedBox(&saved.work);
    const std::string path = folder.File("work.DMEZ");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    const std::vector<uint8_t> packed = ReadBytes(path);
    ASSERT_FALSE(packed.empty());
    // The leading byte 0x0A is what this test expects of every packed file; the forged "bad.dmez"
    // below starts with it too.
    EXPECT_EQ(packed[0], 0x0A);
    EXPECT_EQ(IsCompressedFile(path.c_str()), 1);
    // The content is exactly the ".DME" the plain writer makes.
    std::vector<uint8_t> content, plain;
    // The whole packed file is one compressed buffer, so decompressing it from byte 0 must give
    // the complete ".DME" content.
    ASSERT_EQ(DecompressLzmsBuffer(packed.data(), packed.size(), &content), LZMS_OK);
    ASSERT_EQ(SerializeWorkModelDme(&saved.work, 0, 0, kIdentity, kNoOrigin, &plain), 1);
    EXPECT_EQ(content, plain);
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1, 0), 1);
    ExpectSameWork(saved.work, loaded.work);
    // This loads into a holder that already holds a work, so the command path must also replace an
    // existing record cleanly.
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, path.c_str(), nullptr, nullptr), 1);
    ExpectSameWork(saved.work, loaded.work);
}

// The loaders look at the bytes rather than the file ending: compressed content passes under any
// name, and a "Z" ending without compressed content is refused.
TEST(CompressedWorkFiles, ContentDecidesNotTheName)
{
    TempFolder folder;
    WorkHolder saved, loaded;
    MakeDecoratedBox(&saved.work);
    // Compressed content under a ".DME" name still loads.
    const std::string packedDme = folder.File("packed.dme");
    ASSERT_EQ(SaveWorkModelCompressed(&saved.work, packedDme.c_str(), 0, 0, kIdentity, kNoOrigin), 1);
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, packedDme.c_str(), 1, 0), 1);
    ExpectSameWork(saved.work, loaded.work);
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, packedDme.c_str(), nullptr, nullptr), 1);
    ExpectSameWork(saved.work, loaded.work);
    // Plain content under a ".DMEZ" / ".DMFZ" name is refused ("Broken Data?").
    const std::string plainDmez = folder.File("plain.dmez");
    ASSERT_EQ(SaveWorkModel(&saved.work, folder.File("plain.dme").c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    // The plain ".DME" bytes are copied unchanged under a ".dmez" name.
    WriteBytes(plainDmez, ReadBytes(folder.File("plain.dme")));
    // The refusal has its own code, WORK_FILE_NOT_COMPRESSED, and the record is left empty with a
    // node count of 0.
    EXPECT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, plainDmez.c_str(), 1, 0), WORK_FILE_NOT_COMPRESSED);
    EXPECT_EQ(loaded.work.nodeCountX, 0);
    EXPECT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, plainDmez.c_str(), nullptr, nullptr),
              WORK_FILE_NOT_COMPRESSED);
    const std::string plainDmfz = folder.File("plain.DMFZ");
    WriteBytes(plainDmfz, ReadBytes(FixturePath("uniform.dmf")));
    EXPECT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, plainDmfz.c_str(), nullptr, nullptr),
              WORK_FILE_NOT_COMPRESSED);
}

// A fixture compressed whole must load through the command path into the same work as the plain
// fixture loaded directly.
TEST(CompressedWorkFiles, CompressedHeightFieldLoads)
{
    TempFolder folder;
    const std::string packed = folder.File("field.dmfz");
    ASSERT_EQ(CompressFile(FixturePath("colour2.dmf").c_str(), packed.c_str()), 1);
    WorkHolder a, b;
    ASSERT_EQ(LoadWorkFileForCommand(nullptr, &a.work, packed.c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(LoadWorkModelIdentity(nullptr, &b.work, FixturePath("colour2.dmf").c_str(), 1, 0), 1);
    ExpectSameWork(a.work, b.work);
}

// Four corruptions: the first half of the file, the first 10 bytes, a copy with bytes flipped, and
// the lone byte 0x0A. Each must give WORK_FILE_DATA_ERROR and an empty record from both entry
// points.
TEST(CompressedWorkFiles, CorruptCompressedFilesAreRefused)
{
    TempFolder folder;
    WorkHolder saved, loaded;
    MakeDecoratedBox(&saved.work);
    const std::string path = folder.File("work.dmez");
    ASSERT_EQ(SaveWorkModel(&saved.work, path.c_str(), 0, 0, 0, kIdentity, kNoOrigin), 1);
    const std::vector<uint8_t> good = ReadBytes(path);
    std::vector<std::vector<uint8_t>> broken;
    broken.push_back(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    broken.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 10));
    std::vector<uint8_t> flipped = good;
    // Every seventh byte from offset 40 is XORed with 0x5A; for a 100-byte file that flips bytes
    // 40, 47, ..., 96.
    for (size_t i = 40; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    broken.push_back(flipped);
    broken.push_back({0x0A});
    for (const std::vector<uint8_t>& bytes : broken) {
        WriteBytes(path, bytes);
        // Streaming the size identifies which corruption failed, since all four have different
        // lengths.
        EXPECT_EQ(LoadWorkModelIdentity(nullptr, &loaded.work, path.c_str(), 1, 0), WORK_FILE_DATA_ERROR)
            << bytes.size();
        EXPECT_EQ(loaded.work.nodeCountX, 0);
        EXPECT_EQ(loaded.work.coordinatesX, nullptr);
        EXPECT_EQ(LoadWorkFileForCommand(nullptr, &loaded.work, path.c_str(), nullptr, nullptr), WORK_FILE_DATA_ERROR);
        EXPECT_EQ(loaded.work.nodeCountX, 0);
    }
}

TEST(CompressedWorkFiles, WholeFileCompressionAndTheContentTest)
{
    TempFolder folder;
    const std::string source = FixturePath("small_v10m.dme");
    const std::string packed = folder.File("a.dmez"), unpacked = folder.File("b.dme");
    // A second call must also return 1, so the check can be repeated.
    EXPECT_EQ(CheckCompressionApi(), 1);
    EXPECT_EQ(CheckCompressionApi(), 1);
    ASSERT_EQ(CompressFile(source.c_str(), packed.c_str()), 1);
    ASSERT_EQ(DecompressFile(packed.c_str(), unpacked.c_str()), 1);
    EXPECT_EQ(ReadBytes(unpacked), ReadBytes(source));
    EXPECT_EQ(IsCompressedFile(packed.c_str()), 1);
    EXPECT_EQ(IsCompressedFile(source.c_str()), 0);
    // A missing file and an empty file both read as "not compressed" (0), not as an error.
    EXPECT_EQ(IsCompressedFile(folder.File("missing").c_str()), 0);
    WriteBytes(folder.File("empty"), {});
    EXPECT_EQ(IsCompressedFile(folder.File("empty").c_str()), 0);
    // A missing source gives -2.
    EXPECT_EQ(CompressFile(folder.File("missing").c_str(), packed.c_str()), -2);
    // A corrupt source leaves an existing destination as it was.
    WriteBytes(unpacked, {7, 7, 7});
    // These bytes share the leading byte of a real packed file but are followed by junk, so
    // decompression itself must fail.
    WriteBytes(folder.File("bad.dmez"), {0x0A, 0x51, 0xE5, 0xC0, 1, 2, 3});
    // Stdout is captured so the test can check the printed "Cannot decompress data:" message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DecompressFile(folder.File("bad.dmez").c_str(), unpacked.c_str()), -2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot decompress data:"), std::string::npos);
    // The three bytes written beforehand prove the destination is not opened or truncated before
    // decompression succeeds.
    EXPECT_EQ(ReadBytes(unpacked), (std::vector<uint8_t>{7, 7, 7}));
}

TEST(CompressedWorkFiles, FailedCompressedSaveKeepsTheEarlierFile)
{
    TempFolder folder;
    WorkHolder empty;
    const std::string path = folder.File("keep.dmez");
    WriteBytes(path, {9, 9});
    // An empty record counts as nothing to save: WORK_FILE_DATA_ERROR, and the two bytes already
    // in the file stay.
    EXPECT_EQ(SaveWorkModelCompressed(&empty.work, path.c_str(), 0, 0, kIdentity, kNoOrigin), WORK_FILE_DATA_ERROR);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{9, 9}));
    WorkHolder w;
    MakeDecoratedBox(&w.work);
    // The parent "folder" here is a regular file, so the save cannot create its output and reports
    // WORK_FILE_WRITE_FAILED.
    EXPECT_EQ(SaveWorkModel(&w.work, (path + "/inner.dmez").c_str(), 0, 0, 0, kIdentity, kNoOrigin),
              WORK_FILE_WRITE_FAILED);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{9, 9}));
    // The files of the current folder are never touched: no "tmp.dme" is made or removed.
    EXPECT_EQ(std::system(("cd '" + folder.path + "' && test $(ls -A | wc -l) -eq 1").c_str()), 0);
}

}  // namespace
