// The window framework: everything a window class of the program needs.
#pragma once

#include "dui/UIString.h"
#include "dui/UIDefine.h"
#include "dui/UIControl.h"
#include "dui/UIContainer.h"
#include "dui/UILabel.h"
#include "dui/UIButton.h"
#include "dui/UIEdit.h"
#include "dui/UIProgress.h"
#include "dui/UIList.h"
#include "dui/UIManager.h"
#include "dui/UIDlgBuilder.h"
