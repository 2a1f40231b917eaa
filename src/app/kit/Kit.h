#pragma once
// The page kit: everything a screen is built from. See docs/architecture.md, "The page kit".

#include "kit/Avatar.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/Divider.h"
#include "kit/EmptyState.h"
#include "kit/FormField.h"
#include "kit/HouseRules.h"
#include "kit/Page.h"
#include "kit/PageBar.h"
#include "kit/RowList.h"
#include "kit/SearchField.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "kit/Tone.h"
