// The Development page: built only in development mode, its read-outs, the Lua command line and the
// crash button, the network handshake driven by its buttons, and what of it outlives the program.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_text.h"
#include "network/connection.h"
#include "network/network.h"
#include "scripting/lua/corelua.h"
#include "shell/optionsfile.h"
#include "shell/startup.h"
#include "tests/audio/log_lines.h"
#include "tests/network/loopback.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/ui/clicks.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace page_devel_test {

// The sockets this process has open.
static int OpenSockets() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) {
    char target[64] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0)
      ++count;
  }
  closedir(dir);
  return count;
}

class PageDevelTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // The repository's style file: its text fields are editable and its toggle buttons toggle.
    WriteShippedStyle();
    devel_devel_mode_enabled.Set(1);
  }

  void TearDown() override {
    {
      testsupport::CaptureStreams quiet;
      GetNetwork()->Disconnect();
    }
    for (gu::DataRefAbstract* value :
         std::vector<gu::DataRefAbstract*>{&devel_lua_command, &devel_draw_debug_info, &connect_host,
                                           &connect_port, &listen_port, &visual_max_scene_stars})
      value->ResetToDefault();
    InterfaceTest::TearDown();
  }

  // Builds the interface and shows the Devel page.
  void Open() {
    Build();
    gui->mSelectedPage.Set(7);
    uitest::RunFrames(1);
  }

  gu::UIManager& Manager() { return gui->mUIManager; }

  // The first text node of the tree, shown or not, that passes the test.
  template <class Test>
  gu::TextNode* FindText(Test test) {
    gu::UINode* root = Manager().root.get();
    for (gu::UINode* node = root; node; node = node->NextPreOrder()) {
      auto* text = dynamic_cast<gu::TextNode*>(node);
      if (text && test(*text)) return text;
      if (node->NextPreOrder() == root) break;
    }
    return nullptr;
  }

  gu::TextNode* LabelAnywhere(const std::string& shown) {
    return FindText([&](gu::TextNode& t) { return t.text.Get() == shown; });
  }

  // The text node of the field that shows this value.
  template <class T>
  gu::TextNode* FieldOf(const gu::DataRef<T>& value) {
    return FindText([&](gu::TextNode& t) { return t.text.data.get() == value.data.get(); });
  }

  // Clicks the middle of the node; the last frame must have laid the tree out.
  void ClickNode(gu::UINode* node) { ASSERT_TRUE(uitest::ClickNode(Manager(), node)); }

  void Click(const std::string& label) { ClickNode(LabelAnywhere(label)); }

  // Clicks into the field, selects its text and types over it.
  template <class T>
  void TypeInto(const gu::DataRef<T>& value, const std::string& text) {
    ClickNode(FieldOf(value));
    const int ctrl = glfw27::KeyToGlfw3(glfw27::kKeyLCtrl);
    glfw27::OnKey(glfw27::Window(), ctrl, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    uitest::PressKey('A');
    glfw27::OnKey(glfw27::Window(), ctrl, 0, GLFW_RELEASE, 0);
    uitest::TypeText(text);
  }

  // Everything the handshake writes, without line numbers: the page's buttons, the server and the client.
  static std::vector<std::string> NetworkLines(const std::string& out) {
    static const char* const kFunctions[] = {"OnListen) ",          "OnConnect) ",
                                             "OnDisconnect) ",      "Start) ",
                                             "PollMultiplex) ",     "NewClient) ",
                                             "ReceiveFromClient) ", "ReceivedFromClient) ",
                                             "Update) server_",     "Update) unknown message id =",
                                             "~Server) ",           "Connect) "};
    std::vector<std::string> lines;
    for (const std::string& line : Lines(testsupport::WithoutLineNumbers(out)))
      for (const char* function : kFunctions)
        if (line.rfind(function, 0) == 0) lines.push_back(line);
    return lines;
  }
};

// The notebook page that holds the node, and the number of pages.
static std::pair<int, int> PageOf(gu::UINode* node) {
  gu::UINode* page = node;
  while (page->GetParent() && !dynamic_cast<gu::PagerNode*>(page->GetParent())) page = page->GetParent();
  gu::UINode* pager = page->GetParent();
  if (!pager) return {-1, 0};
  int index = -1, count = 0;
  gu::UINode* first = pager->GetFirstChild();
  gu::UINode* child = first;
  do {
    if (child == page) index = count;
    ++count;
    child = child->GetNext();
  } while (child != first);
  return {index, count};
}

TEST_F(PageDevelTest, IsPageSevenOnlyInDevelopmentMode) {
  struct Case {
    int devel;
    int about_page;
  };
  for (const Case& c : {Case{0, 8}, Case{1, 9}}) {
    SCOPED_TRACE(c.devel);
    devel_devel_mode_enabled.Set(c.devel);
    Build();
    gu::TextNode* header = LabelAnywhere("Development");
    gu::TextNode* about = LabelAnywhere("Libraries used: see readme.html");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(PageOf(about), std::make_pair(c.about_page, c.about_page + 1));
    if (c.devel) {
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(PageOf(header).first, 7);
    } else {
      EXPECT_EQ(header, nullptr);
    }
    testsupport::CaptureStreams quiet;
    gui.reset();
  }
}

TEST_F(PageDevelTest, ItsFieldsShowTheirValues) {
  connect_host.Set("example.invalid");
  listen_port.Set(7001);
  Build();
  const std::vector<std::pair<gu::TextNode*, std::string>> fields = {
      {FieldOf(connect_host), "example.invalid"},
      {FieldOf(connect_port), "7779"},
      {FieldOf(listen_port), "7001"},
      {FieldOf(devel_lua_command), "LogMessage(\"Lua runs just fine\")"},
      {FieldOf(gui->mCamPos), gui->mCamPos.Get()},
  };
  for (const auto& [field, shown] : fields) {
    ASSERT_NE(field, nullptr) << shown;
    EXPECT_EQ(field->text.Get(), shown);
  }
}

TEST_F(PageDevelTest, TheViewReadOutsFollowThePlayerEveryFrame) {
  Build();
  FlightView& view = GetWorld()->player->flight_view;
  view.SetPose({1, 0, 0, 0}, {1.5, -2, 3});
  uitest::RunFrames(1);
  EXPECT_EQ(FieldOf(gui->mCamPos)->text.Get(), "1.5,-2,3");
  EXPECT_EQ(FieldOf(gui->mCamOri)->text.Get(), "1,0,0,0");
  view.SetPose({0.5, 0.5, 0.5, 0.5}, {4, 5, 1e7});
  uitest::RunFrames(1);
  EXPECT_EQ(FieldOf(gui->mCamPos)->text.Get(), "4,5,1e+07");
  EXPECT_EQ(FieldOf(gui->mCamOri)->text.Get(), "0.5,0.5,0.5,0.5");
}

TEST_F(PageDevelTest, RunLuaAndEnterInTheFieldEachRunTheCommandOnce) {
  devel_lua_command.Set("page_runs = (page_runs or 0) + 1");
  {
    // The core state lives as long as the program: an earlier run left its count there.
    testsupport::CaptureStreams quiet;
    GetCoreLua()->DoString("page_runs = nil", "test");
  }
  Open();
  auto runs = [] {
    testsupport::CaptureStreams quiet;
    GetCoreLua()->DoString("function get_page_runs() return page_runs or 0 end", "test");
    int n = -1;
    GetCoreLua()->CallGlobal("get_page_runs") >> n;
    return n;
  };
  EXPECT_EQ(runs(), 0);
  Click("Run lua");
  EXPECT_EQ(runs(), 1);
  FieldOf(devel_lua_command)->SetFocus();
  uitest::PressKey(glfw27::kKeyEnter);
  EXPECT_EQ(runs(), 2);
}

// A long command scrolls inside the Lua line: the field keeps its width, the caret stays in view and
// "Run lua" stays where it was, so a click meant for it still finds it.
TEST_F(PageDevelTest, TheLuaLineKeepsItsWidthWhileALongCommandScrollsInside) {
  Open();
  gu::TextNode* field = FieldOf(devel_lua_command);
  auto* frame = dynamic_cast<gu::AlignNode*>(field->GetParent());
  ASSERT_NE(frame, nullptr);
  math3::Vec2<int> run_lua;
  ASSERT_TRUE(uitest::LocateNode(Manager(), LabelAnywhere("Run lua"), &run_lua));
  const double width = frame->last_size.x;
  TypeInto(devel_lua_command, "LogMessage('" + std::string(120, 'x') + "')");
  uitest::RunFrames(2);
  EXPECT_EQ(frame->last_size.x, width);
  EXPECT_GT(field->drawn_size.x, width);
  EXPECT_LT(frame->clip_offset.Get().x, 0);
  math3::Vec2<int> run_lua_after;
  ASSERT_TRUE(uitest::LocateNode(Manager(), LabelAnywhere("Run lua"), &run_lua_after));
  EXPECT_EQ(run_lua_after, run_lua);
}

// Without a crash handler (the sanitizer builds) the process ends as on any segmentation fault: killed
// by the signal, or reported by the sanitizer with status 1.
static bool EndedAsOnAFault(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(PageDevelTest, TheCrashButtonLogsAndFaults) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Open();
        // The log line goes to standard output; the death test reads the error stream.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Click("Crash (test crash handler)");
      },
      EndedAsOnAFault, ":CrashAndBurn\\) CrashAndBurn\n");
}

TEST_F(PageDevelTest, ListenConnectAndDisconnectRunTheHandshakeWithoutShowingTheJoinCode) {
  const int port = nettest::Listener(false).port;
  const std::string code = devel_join_code.Get();
  const std::uint64_t hash = HashJoinCode(code);
  listen_port.Set(port);
  connect_port.Set(port);
  Open();
  const int sockets = OpenSockets();
  std::string written, errors;
  // Each step's output, captured apart, so that the frames can stop once the client has both answers.
  auto captured = [&](auto step) {
    testsupport::CaptureStreams capture;
    step();
    const std::string out_text = capture.Out();
    written += out_text;
    errors += capture.Err();
    return out_text;
  };
  captured([&] {
    Click("Listen on");
    Click("Connect to");
  });
  for (int frame = 0; frame < 100; ++frame)
    if (captured([] { uitest::RunFrames(1); }).find("unknown message id =") != std::string::npos) break;
  captured([&] { Click("Disconnect"); });
  const std::string p = std::to_string(port);
  EXPECT_EQ(NetworkLines(written), (std::vector<std::string>{
                                       "OnListen) OnListen",
                                       "Start) Listening on port " + p,
                                       "OnConnect) OnConnect",
                                       "PollMultiplex) poll: new connection",
                                       "NewClient) 127.0.0.1 connected",
                                       "PollMultiplex) poll: events for 1@127.0.0.1",
                                       "PollMultiplex) poll: input from 1@127.0.0.1",
                                       "ReceiveFromClient) data from client",
                                       "ReceiveFromClient) id=128",
                                       "ReceivedFromClient) auth join_code=(hidden) version=133",
                                       "ReceivedFromClient) Todo: match versions etc",
                                       "Update) server_hello version=133 client_id=1",
                                       "Update) unknown message id =2",
                                       "OnDisconnect) OnDisconnect",
                                       "~Server) ~Server()",
                                   }));
  // Both ends closed: nothing listens on the port and no socket of the handshake is left.
  EXPECT_EQ(nettest::ConnectRaw(port), -1);
  EXPECT_EQ(OpenSockets(), sockets);

  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  for (const std::string& secret : {code, std::to_string(hash), std::string(hex)}) {
    EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    EXPECT_EQ(errors.find(secret), std::string::npos) << secret;
  }
}

// A run of the program: clicks and typing on the page, the settings saved at exit, then a fresh start
// loading them. The command-line settings are not saved: they start again from the program's arguments.
TEST_F(PageDevelTest, WhatThePageChangesOutlivesTheProgramButTheCommandLineSettings) {
  char name[] = "veltrane_game";
  char host_arg[] = "--connect_host=127.0.0.1";
  char* argv[] = {name, host_arg, nullptr};
  auto start = [&] {
    for (gu::DataRefAbstract* value :
         std::vector<gu::DataRefAbstract*>{&connect_host, &connect_port, &listen_port})
      value->ResetToDefault();
    ParseCommandLine(2, argv);
    testsupport::CaptureStreams quiet;
    LoadOptions();
    visual_max_scene_stars.Set(2000);
  };
  start();
  devel_devel_mode_enabled.Set(1);
  Build();
  uitest::RunFrames(1);
  Click("Devel");
  ASSERT_EQ(gui->mSelectedPage.Get(), 7);
  Click("Draw debug info");
  TypeInto(devel_lua_command, "LogMessage(\"typed on the page\")");
  connect_host.Set("elsewhere.invalid");
  listen_port.Set(7001);
  EXPECT_EQ(devel_draw_debug_info.Get(), 1);
  EXPECT_EQ(devel_lua_command.Get(), "LogMessage(\"typed on the page\")");
  EXPECT_EQ(connect_host.Get(), "elsewhere.invalid");
  EXPECT_EQ(listen_port.Get(), 7001);
  {
    testsupport::CaptureStreams quiet;
    gui.reset();
    onexit(true);
  }
  const std::string saved = Read(settings_file_path);
  EXPECT_NE(saved.find("lua_command=LogMessage(\"typed on the page\");"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("elsewhere.invalid"), std::string::npos) << saved;

  devel_draw_debug_info.ResetToDefault();
  devel_lua_command.ResetToDefault();
  start();
  EXPECT_EQ(devel_draw_debug_info.Get(), 1);
  EXPECT_EQ(devel_lua_command.Get(), "LogMessage(\"typed on the page\")");
  EXPECT_EQ(connect_host.Get(), "127.0.0.1");
  EXPECT_EQ(connect_port.Get(), 7779);
  EXPECT_EQ(listen_port.Get(), 7779);
}

}  // namespace page_devel_test
