#pragma once
// The colours the screens name, each after what it marks. A screen uses these (or the
// theme's tones), never a shade of the palette (AppTheme::Hue) by its own name, so a shade
// can change in one place and a role can move to another shade.

#include "theme/AppTheme.h"

namespace ScreenTheme {

namespace H = AppTheme::Hue;

// The sign-in screen: the notice of a refused sign-in.
namespace SignIn {
inline constexpr QRgb failureNotice = AppTheme::error;
} // namespace SignIn

// The reception dashboard: its counters, the search, the booking card and today's queue.
namespace Reception {
inline constexpr QRgb newPatientsTint = H::azure50, newPatientsInk = H::blue700;
inline constexpr QRgb visitsTint = H::leaf50, visitsInk = H::leaf800;
inline constexpr QRgb consultedTint = H::cyan50, consultedInk = H::cyan800;
inline constexpr QRgb waitingInk = H::slate700;
inline constexpr QRgb notFoundTint = H::honey50, notFoundBorder = H::honey200, notFoundIcon = H::honey700,
                      notFoundText = H::honeyText;
inline constexpr QRgb selectedTint = H::green50, selectedBorder = H::green200, selectedTitle = H::emerald700;
inline constexpr QRgb addressPin = H::rose600;
inline constexpr QRgb tokenTint = H::amber100, tokenBorder = H::amber300;
inline constexpr QRgb dialogAction = H::blue600;
inline constexpr QRgb emergencyTint = H::rose50, emergencyBorder = H::rose100, emergencyInk = H::rose700;
inline constexpr QRgb queueTotalTint = H::blue50, queueTotalInk = H::blue600;
// A queue row's status pill: text on its tint.
inline constexpr QRgb emergencyPill = H::rose800, emergencyPillTint = H::rose50;
inline constexpr QRgb donePill = H::leaf800, donePillTint = H::leaf50;
inline constexpr QRgb waitingPill = H::yellow900, waitingPillTint = H::honey50;
inline constexpr QRgb otherPill = H::grey700, otherPillTint = H::grey100;
} // namespace Reception

// The admin dashboard: its figures, the branch summary and the collection chart.
namespace Admin {
inline constexpr QRgb ink = H::slate800;
inline constexpr QRgb link = H::blue600;
inline constexpr QRgb branches = H::blue600, doctors = H::teal500, patients = H::purple500, visits = H::orange500,
                      collection = H::rose500;
inline constexpr QRgb branchCollection = H::leaf800;
inline constexpr QRgb activePill = H::leaf800, activePillTint = H::leaf50;
inline constexpr QRgb cash = H::blue600, online = H::leaf600, chartTrack = H::grey100;
} // namespace Admin

// The generic dashboard's activity and quick registration.
namespace Dashboard {
inline constexpr QRgb waiting = H::amber500;
inline constexpr QRgb emergency = H::rose700;
inline constexpr QRgb income = H::green600;
inline constexpr QRgb alarm = H::red600;
} // namespace Dashboard

// The notifications list: its kinds, and the empty bell.
namespace Notifications {
inline constexpr QRgb emergency = H::rose700, emergencyDeep = H::rose900, emergencyTint = H::red50;
inline constexpr QRgb order = H::sky600, orderTint = H::sky50;
inline constexpr QRgb prescription = H::green600, prescriptionTint = H::green50;
inline constexpr QRgb emptyIcon = H::slate400;
} // namespace Notifications

// The patients-list dialog of the dashboards.
namespace PatientsList {
inline constexpr QRgb waiting = H::amber500;
inline constexpr QRgb emergency = H::red600;
inline constexpr QRgb emptyIcon = H::slate400;
} // namespace PatientsList

// The daily closing and its verification.
namespace Closing {
inline constexpr QRgb approveBand = AppTheme::Hue::approveBand;
inline constexpr QRgb cash = H::blue600;
inline constexpr QRgb dues = H::rose700, duesDeep = H::closingBrown;
inline constexpr QRgb recovered = H::closingTaupe, recoveredTint = H::closingTaupeSoft;
} // namespace Closing

// The doctor's analytics and archive, the admin's advanced reports.
namespace Reports {
inline constexpr QRgb assigned = H::blue500, consulted = AppTheme::primary;
inline constexpr QRgb tabAccent = AppTheme::primary; // the analytics' selected tab and its line
inline constexpr QRgb approvedPill = H::amber400, consultedPill = AppTheme::primary, otherPill = AppTheme::infoSoft;
inline constexpr QRgb rxNumber = H::rxGreen;
inline constexpr QRgb pendingInk = H::yellow900, pendingTint = H::honey50;
inline constexpr QRgb dispensedInk = H::leaf800, dispensedTint = H::leaf50;
inline constexpr QRgb deliveredInk = H::blue800, deliveredTint = H::blue50;
inline constexpr QRgb otherInk = H::orange900, otherTint = H::orange50;
inline constexpr QRgb dispensingPill = H::orange500;
inline constexpr QRgb revenue = AppTheme::textPrimary, duesGenerated = H::orange500, duesRecovered = H::blue600;
inline constexpr QRgb consultations = H::blue800;
inline constexpr QRgb cash = AppTheme::success, upi = H::blue600, card = H::sky600;
} // namespace Reports
// The pharmacy's date-wise report: its four totals.
namespace Pharmacy {
inline constexpr QRgb billed = AppTheme::info, paid = AppTheme::success, duesExtended = AppTheme::warning, duesRecovered = H::cyan700;
} // namespace Pharmacy

// The WhatsApp settings: each sender account's accent and the banner over them.
namespace Whatsapp {
inline constexpr QRgb morning = H::blue600, evening = H::purple500, courier = H::orange500;
inline constexpr QRgb banner = H::pine, onBanner = AppTheme::white, onBannerSoft = 0xD9FFFFFF; // white at 85 %
} // namespace Whatsapp

// The courier desk, its dispatch update, the details and the shipping slip.
namespace Courier {
inline constexpr QRgb page = AppTheme::surface;
inline constexpr QRgb pending = H::amber500, dispatched = H::blue500, delivered = AppTheme::primary, cod = AppTheme::error;
inline constexpr QRgb counterLabel = AppTheme::textMuted;
inline constexpr QRgb onFill = AppTheme::white; // text and icons on a filled pill, disc or badge
inline constexpr QRgb rowDisc = AppTheme::textMuted; // the row number's circle
inline constexpr QRgb rxNumber = AppTheme::secondary;
inline constexpr QRgb medicines = H::violet500;
inline constexpr QRgb addressPin = AppTheme::error;
// The dispatch pill by status, and the payment pill.
inline constexpr QRgb pillDispatched = H::cyan500, pillDelivered = AppTheme::primary, pillPending = H::amber500,
                      pillCancelled = AppTheme::error, pillOther = H::violet500;
inline constexpr QRgb pillPaid = AppTheme::primary, pillUnpaid = AppTheme::error;
// The update dialog.
inline constexpr QRgb updateBar = H::amberBar, updateBarInk = AppTheme::textPrimary;
inline constexpr QRgb choicePacking = H::violet500, choiceDispatched = AppTheme::secondary;
inline constexpr QRgb hint = AppTheme::border;
inline constexpr QRgb whatsAppNote = H::tealMist, whatsAppNoteInk = H::teal700;
// The details dialog.
inline constexpr QRgb detailsBar = H::slate800, historyCard = AppTheme::neutralSoft;
// The slip's preview.
inline constexpr QRgb slipBar = H::charcoal, slipFrame = AppTheme::textPrimary, slipChip = H::charcoal;
inline constexpr QRgb recipientGround = AppTheme::surface, recipientBorder = AppTheme::border;
inline constexpr QRgb modeGround = H::yellow50, modeBorder = H::yellow300;
inline constexpr QRgb amountGround = H::red50, amountBorder = H::red300, amountInk = AppTheme::error;
inline constexpr QRgb fragileChip = AppTheme::textMuted, fragileIcon = H::amber400;
inline constexpr QRgb phoneIcon = AppTheme::error;
} // namespace Courier

} // namespace ScreenTheme
