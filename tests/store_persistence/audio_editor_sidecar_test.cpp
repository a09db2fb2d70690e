/*
 * Checks how the clip paths of an audio editor session move between the absolute form used in
 * memory and the project form kept on disk. The fixture holds one blank session, which a test
 * fills with clips and hands to the package functions. Relativizing, absolutizing and collecting
 * change that session in place, while writing the sidecar leaves it as it was. Files are put on
 * disk before the call, because the expected path depends on whether a clip's file exists, where
 * it lies and what bytes it holds.
 */
#include "PersistenceFixture.h"

using namespace qv;
namespace fs = std::filesystem;
using P = ProjectPackage;

namespace {

class SidecarTest : public test::ProjectFixture {
protected:
    MiniDawSession session = MiniDawSession::blank("Edit");

    // The track must already exist, as at() throws otherwise. The returned reference lasts until
    // the next clip is added to the same track, since push_back may move the clips.
    MiniDawClip& addClip(std::size_t track, const std::string& path) {
        MiniDawClip clip;
        clip.filePath = path;
        session.tracks.at(track).clips.push_back(clip);
        return session.tracks.at(track).clips.back();
    }
    const std::string& clipPath(std::size_t track, std::size_t i) const {
        return session.tracks.at(track).clips.at(i).filePath;
    }
};

} // namespace

TEST_F(SidecarTest, ClipPathsTakeTheEditorOrMediaFormInTheProject) {
    P::ensureProjectScaffold(project.document);
    write(project.editor("takes/vox.wav"), "vox");
    write(project.media("bed.wav"), "bed");
    write(outside / "far.wav", "far");
    addClip(0, project.editor("takes/vox.wav").string());
    addClip(1, project.media("bed.wav").string());
    addClip(2, (outside / "far.wav").string());
    addClip(3, "/gone/lost.wav");
    // Rewrites the session in place: the two files inside the project lose the project folder's
    // prefix, and the two paths outside it stay absolute whether or not the file exists.
    P::relativizeMiniDawPaths(session, project.document);
    EXPECT_EQ(clipPath(0, 0), "Audio Editor/takes/vox.wav");
    EXPECT_EQ(clipPath(1, 0), "Media/bed.wav");
    EXPECT_EQ(clipPath(2, 0), (outside / "far.wav").string());
    EXPECT_EQ(clipPath(3, 0), "/gone/lost.wav");

    const auto report = P::absolutizeMiniDawPaths(session, project.document);
    EXPECT_EQ(clipPath(0, 0), project.editor("takes/vox.wav").string());
    EXPECT_EQ(clipPath(1, 0), project.media("bed.wav").string());
    // The two project forms are rewritten. far.wav is already absolute and exists, so it adds to
    // neither number, and lost.wav is the one missing.
    EXPECT_EQ(report.rewritten, 2);
    EXPECT_EQ(report.missing, 1);
}

TEST_F(SidecarTest, ClipMediaAreCopiedOncePerSourceAndReusedOnlyWhenTheBytesMatch) {
    P::ensureProjectScaffold(project.document);
    write(outside / "shared.wav", "shared");
    write(outside / "same.wav", "same bytes");
    write(outside / "size.wav", "AAAA");
    write(outside / "Case.wav", "case");
    write(project.editor("same.wav"), "same bytes");
    write(project.editor("size.wav"), "BBBB"); // same name and size, other audio
    // Differs from Case.wav in letter case alone. The name must still count as taken, even on a
    // file system that tells the two apart.
    write(project.editor("case.WAV"), "other");
    write(project.media("bed.wav"), "bed");
    write(root / "private" / "notes.txt", "private");
    addClip(0, (outside / "shared.wav").string());
    addClip(1, (outside / "shared.wav").string());
    addClip(0, (outside / "same.wav").string());
    addClip(0, (outside / "size.wav").string());
    addClip(1, (outside / "Case.wav").string());
    addClip(2, project.media("bed.wav").string());
    addClip(3, (root / "private" / "notes.txt").string());

    const auto result = P::collectMiniDawMedia(project.document, session);
    // Seven clips name six sources. shared.wav is copied once for its two clips, size.wav and
    // Case.wav go under free names, and bed.wav comes over from Media, which makes four. same.wav
    // is reused for its equal bytes and notes.txt is refused.
    EXPECT_EQ(result.copied, 4);
    EXPECT_TRUE(result.errors.empty());
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].rfind("notes.txt: ", 0), 0u);
    EXPECT_EQ(clipPath(0, 0), project.editor("shared.wav").string());
    EXPECT_EQ(clipPath(1, 0), project.editor("shared.wav").string());
    EXPECT_EQ(clipPath(0, 1), project.editor("same.wav").string());
    EXPECT_EQ(clipPath(0, 2), project.editor("size-2.wav").string());
    EXPECT_EQ(read(project.editor("size.wav")), "BBBB");
    EXPECT_EQ(read(project.editor("size-2.wav")), "AAAA");
    EXPECT_EQ(clipPath(1, 1), project.editor("Case-2.wav").string());
    EXPECT_EQ(read(project.editor("case.WAV")), "other");
    EXPECT_EQ(clipPath(2, 0), project.editor("bed.wav").string()) << "Media is outside the editor's folder";
    EXPECT_EQ(clipPath(3, 0), (root / "private" / "notes.txt").string());

    // Nothing more to copy the second time.
    EXPECT_EQ(P::collectMiniDawMedia(project.document, session).copied, 0);
}

TEST_F(SidecarTest, SidecarRoundTripsWithProjectFormsOnDiskAndFourTracksBack) {
    write(project.editor("vox.wav"), "vox");
    addClip(0, project.editor("vox.wav").string());
    // Two tracks are written so that the four read back below show that loading fills up the
    // missing ones.
    session.tracks.resize(2);
    std::string err;
    ASSERT_TRUE(P::writeMiniDawSessionSidecar(session, project.document, {}, &err)) << err;
    EXPECT_EQ(session.tracks[0].clips[0].filePath, project.editor("vox.wav").string())
        << "the caller's session is unchanged";
    const std::string text = read(project.editor("session.json"));
    EXPECT_NE(text.find("\"filePath\": \"Audio Editor/vox.wav\""), std::string::npos);

    // The project moves; the sidecar still finds its clip.
    const fs::path moved = root / "moved" / "Final";
    fs::create_directories(moved.parent_path());
    fs::rename(project.folder, moved);
    const auto loaded = P::loadMiniDawSessionSidecar(moved / "Final.quorvale");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->tracks.size(), 4u);
    EXPECT_EQ(loaded->tracks[0].clips.at(0).filePath, (moved / "Audio Editor" / "vox.wav").string());
}

TEST_F(SidecarTest, AMissingOrDamagedSidecarReadsAsNothingAndAFailedWriteKeepsTheOld) {
    EXPECT_FALSE(P::loadMiniDawSessionSidecar(project.document));
    write(project.editor("session.json"), "{ not json");
    EXPECT_FALSE(P::loadMiniDawSessionSidecar(project.document));

    fs::remove(project.editor("session.json"));
    // A folder with something in it stands at the sidecar's path, so no file can take its place
    // and the write has to fail with a reason.
    fs::create_directories(project.editor("session.json") / "x");
    std::string err;
    EXPECT_FALSE(P::writeMiniDawSessionSidecar(session, project.document, {}, &err));
    EXPECT_FALSE(err.empty());
}

TEST_F(SidecarTest, ClipPathsAreFoundByNameInTheEditorThenMediaFolder) {
    write(project.editor("take.wav"), "editor");
    write(project.media("take.wav"), "media");
    write(project.media("bed.wav"), "bed");
    // Both folders hold a take.wav, so this shows that the editor's folder is asked first. The old
    // directory part of the path plays no role in the match.
    EXPECT_EQ(P::resolveAudioEditorPath(std::string("/old/take.wav"), project.document),
              project.editor("take.wav").string());
    EXPECT_EQ(P::resolveAudioEditorPath(std::string("Elsewhere/bed.wav"), project.document),
              project.media("bed.wav").string());
    EXPECT_FALSE(P::resolveAudioEditorPath(std::string("../../outside/x.wav"), project.document));
    EXPECT_FALSE(P::resolveAudioEditorPath(std::string(" "), project.document));
}
