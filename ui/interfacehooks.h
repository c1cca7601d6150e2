// What the interface binds and fires: the application object's shared values, the receivers of its
// handlers and the places where it keeps widgets it fills later, handed to the steps that build the
// interface. The application object owns them all; these refer to them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "ui/defaultssetter.h"
#include "utils/autopointers.h"
#include "utils/listnode.h"

struct InterfaceHooks {
  using ClickReceiver = EventReceiverFuncBase<gu::GUIEvent&>;
  using IntChangeReceiver = EventReceiverFuncBase<gu::DataRef<int>&>;

  gu::UIManager& mUIManager;

  // Values the widgets show and edit.
  gu::DataRef<int>& mSelectedPage;
  gu::DataRef<std::string>& mLevelName;
  gu::DataRef<std::string>& mMusicVisualizerName;
  gu::DataRef<std::string>& mPerfText;
  gu::DataRef<std::string>& mRevertModeText;
  gu::DataRef<double>& mParamA;
  gu::DataRef<double>& mParamB;
  gu::DataRef<double>& mParamC;
  gu::DataRef<double>& mParamDt;
  gu::DataRef<int>& mParamSeed;
  std::array<gu::DataRef<double>, 30>& mCoefficients;
  gu::DataRef<int>& mParamGentype;
  gu::DataRef<std::string>& mCamPos;
  gu::DataRef<std::string>& mCamFwd;
  gu::DataRef<std::string>& mCamOri;
  gu::DataRef<int>& mCaptureDeviceIndex;
  gu::DataRef<int>& mLeaderboardsViewMode;

  // The handlers of value changes.
  IntChangeReceiver& mOnUIModeChanged;
  IntChangeReceiver& mOnSelectedPageChanged;
  IntChangeReceiver& mOnLevelChanged;
  IntChangeReceiver& mOnMusicVisualizerChanged;
  IntChangeReceiver& mOnVSyncChanged;
  IntChangeReceiver& mOnCaptureDeviceChanged;
  IntChangeReceiver& mOnLeaderboardsViewModeChanged;

  // The handlers of the buttons and fields.
  ClickReceiver& mOnResume;
  ClickReceiver& mOnRestart;
  ClickReceiver& mOnKeep;
  ClickReceiver& mOnConfirmMode;
  ClickReceiver& mOnRevertMode;
  ClickReceiver& mOnNextFractal;
  ClickReceiver& mOnPrevFractal;
  ClickReceiver& mOnResetState;
  ClickReceiver& mOnAutoTransform;
  ClickReceiver& mOnLoadLevel;
  ClickReceiver& mOnSaveLevelAs;
  ClickReceiver& mOnSaveImageAs;
  ClickReceiver& mOnChooseScript;
  ClickReceiver& mOnClearPlaylist;
  ClickReceiver& mOnResetPlaylist;
  ClickReceiver& mOnShufflePlaylist;
  ClickReceiver& mOnConnect;
  ClickReceiver& mOnListen;
  ClickReceiver& mOnDisconnect;
  ClickReceiver& mOnRunLuaCommand;
  ClickReceiver& mOnEnterLuaCommand;
  ClickReceiver& mOnCrash;
  ClickReceiver& mOnRefreshLeaderboards;
  ClickReceiver& mOnExit;
  ClickReceiver& mOnRefreshPlaylists;
  ClickReceiver& mOnAddMusic;
  ClickReceiver& mOnSavePlaylist;

  // Filled as the interface is built.
  StrongPtr<gu::UINode>& mLeaderboardsHost;
  std::vector<StrongPtr<DefaultsSetter>>& mDefaultsSetters;
  StrongPtr<gu::UINode>& mPlaylistsGrid;
};
