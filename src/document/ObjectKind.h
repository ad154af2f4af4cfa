// The codes a page object's record carries: its kind, its release action and
// the actions it performs on its hover and click targets.
#pragma once

// CPageObject::m_nKind. Kinds 8, 9 and 26 are read and kept but have no behaviour.
enum ObjectKind {
  OBJ_TEXT = 1,
  OBJ_RECTANGLE = 2,
  OBJ_PICTURE = 3,
  OBJ_HOTSPOT = 4,
  OBJ_BITMAP_BUTTON = 5,
  OBJ_LINE = 6,
  OBJ_SHAPE = 7,
  OBJ_GROUP = 10,
  OBJ_PUSH_BUTTON = 11,
  OBJ_VIDEO = 12,
  OBJ_POLYGON = 13,
  OBJ_METAFILE = 14,
  OBJ_SCROLL_TEXT = 15,
  OBJ_ANIMATED_GIF = 16,
  OBJ_HOT_KEY = 17,
  OBJ_PANORAMA = 18,
  OBJ_GRID = 19,
  OBJ_EFFECT = 20,
  OBJ_PLUGIN = 21,
  OBJ_INPUT_BOX = 22,
  OBJ_MCI = 23,
  OBJ_EMBEDDED_APP = 24,
  OBJ_BROWSER = 25,
  OBJ_FLASH = 27,
  OBJ_TIMER = 28,
  OBJ_LIST_BOX = 29,
  OBJ_POLYGON_HOTSPOT = 30,
};

// The frame of a rectangle or shape (kinds 2 and 7), as CPageObject::GetFrameStyle
// reads it from m_nParam1.
enum FrameStyle {
  FRAME_NONE = -1,  // any value other than 0, 1 and 2
  FRAME_FLAT = 0,
  FRAME_RAISED = 1,
  FRAME_SUNKEN = 2,
};

// CPageObject::m_nAction: what the release of the mouse button over the object does.
enum ObjectAction {
  ACTION_NONE = 0,
  ACTION_RUN_1 = 1,  // 1 to 4: start a program, mode = code
  ACTION_RUN_2 = 2,
  ACTION_RUN_3 = 3,
  ACTION_RUN_4 = 4,
  ACTION_OPEN_DOCUMENT = 5,
  ACTION_CLOSE = 6,
  ACTION_FIRST_PAGE = 7,
  ACTION_LAST_PAGE = 8,
  ACTION_NEXT_PAGE = 9,
  ACTION_PREVIOUS_PAGE = 10,
  ACTION_GOTO_PAGE = 11,
  ACTION_MINIMIZE = 12,
};

// CPageObject::m_nHoverAction, on the hover target while the pointer is over the object.
enum HoverAction {
  HOVER_SHOW_WHILE_OVER = 0,
  HOVER_SHOW_THEN_FADE = 1,
  HOVER_SHOW = 2,
  HOVER_HIDE = 3,
  HOVER_RUN_SCRIPT = 4,
};

// CPageObject::m_nClickAction and m_nSecondAction, on the click targets at the press.
enum ClickAction {
  CLICK_SHOW_WHILE_PRESSED = 0,
  CLICK_VIDEO_PLAY = 1,
  CLICK_VIDEO_STOP = 2,
  CLICK_VIDEO_PAUSE = 3,
  CLICK_VIDEO_STEP_FORWARD = 4,
  CLICK_VIDEO_STEP_BACK = 5,
  CLICK_VIDEO_FASTER = 6,
  CLICK_VIDEO_SLOWER = 7,
  CLICK_SHOW = 8,
  CLICK_HIDE = 9,
  CLICK_TOGGLE = 10,
};

// Indexes of CPageObject::m_scripts.
enum ObjectScriptSlot {
  SCRIPT_PRESS = 0,
  SCRIPT_MAIN = 1,
  SCRIPT_KEPT = 2,
  SCRIPT_VIDEO_END_7 = 3,
  SCRIPT_VIDEO_END_8 = 4,
  SCRIPT_LIST_SELECT = 5,
};
