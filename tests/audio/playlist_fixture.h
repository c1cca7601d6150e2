// A play queue built the way the interface builds it: inside the queue's style sections, with the
// current-file value stored at "music_playlist/current_file"; the setting "music/playlist" is restored
// afterwards.
#pragma once

#include <string>
#include <vector>

#include "audio/playlistnode.h"
#include "glhelper/gu/gu_builder.h"
#include "settings/settings.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/support/capture.h"

namespace testsupport {

// Base: a KindFixture, plain or one with a GL context.
template <class Base = KindFixture<>>
class PlaylistFixture : public Base {
 protected:
  using Files = std::vector<std::string>;

  void SetUp() override {
    Base::SetUp();
    saved_setting = music_playlist.Get();
    Build();
  }

  void TearDown() override {
    {
      CaptureStreams cap;
      queue = nullptr;
      music_playlist.Set(saved_setting);
    }
    Base::TearDown();
  }

  // A fresh manager with the style text and a fresh queue in it.
  void Build(const std::string& style = "") {
    queue = nullptr;
    gu::UIManager& m = this->NewManager(style);
    current = this->template Shared<std::string>("", "music_playlist/current_file");
    CaptureStreams cap;
    gu::BeginSection(m, "music_playlist_1_outer");
    gu::BeginSection(m, "music_playlist_scroll_box");
    gu::BeginSection(m, "music_playlist");
    queue = StrongPtr<gu::PlaylistNode>(new gu::PlaylistNode(m));
    gu::EndSection(m);
    gu::EndSection(m);
    gu::EndSection(m);
  }

  void Add(const Files& files) {
    CaptureStreams cap;
    queue->AddFiles(files);
  }

  Files QueuedFiles() const {
    Files files;
    queue->GetFiles(files);
    // Every look at the queue also checks that its count agrees.
    EXPECT_EQ(queue->TrackCount(), files.size());
    return files;
  }

  // The row starts in row order.
  std::vector<gu::PlaylistLineStart*> Lines() const {
    std::vector<gu::PlaylistLineStart*> lines;
    gu::UINode* first = queue->GetFirstChild();
    gu::UINode* node = first;
    if (first) do {
        if (auto* line = dynamic_cast<gu::PlaylistLineStart*>(node)) lines.push_back(line);
        node = node->GetNext();
      } while (node != first);
    return lines;
  }

  // The indices of the rows that show as playing.
  std::vector<int> Playing() const {
    std::vector<int> rows;
    const std::vector<gu::PlaylistLineStart*> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i]->playing) rows.push_back(static_cast<int>(i));
    return rows;
  }

  StrongPtr<gu::PlaylistNode> queue;
  StrongPtr<gu::DataUncached<std::string>> current;
  std::string saved_setting;
};

}  // namespace testsupport
