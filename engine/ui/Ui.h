#pragma once

// Every control and view of the ui module, for code that uses many of them.
#include "engine/ui/Control.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
