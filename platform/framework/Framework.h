#pragma once

// The framework layer in one include.
#include "platform/framework/CommandLineInfo.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/File.h"
#include "platform/framework/FileException.h"
#include "platform/framework/MessageLoop.h"
#include "platform/framework/MessageMap.h"
#include "platform/framework/StdioFile.h"
#include "platform/framework/String.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/WorkerThread.h"
#include "platform/framework/Wnd.h"
