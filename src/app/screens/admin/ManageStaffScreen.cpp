/*
 * Runs the admin page for staff accounts on top of MasterScreen. rebuild counts all users into
 * four tiles, narrows them by the role filter and the shared search, and hands the result to the
 * row model. It runs on construction, on each filter change, and whenever MastersStore or
 * ClinicProvider signals a change. The add/edit dialog is assembled by the helpers below into a
 * StaffForm; on save its write lambda reads those editors and calls MastersStore's create or
 * update. Branch names resolve from the clinic's sign-in list first and then from the branch
 * master.
 */
#include "screens/admin/ManageStaffScreen.h"

#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/JsonRead.h"
#include "providers/ClinicProvider.h"
#include "providers/MastersStore.h"
#include "screens/admin/MasterDialog.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Shown in the branch column when a user has no assignment, or when the first assignment has
// neither a name nor an id.
const QString mainBranch = QStringLiteral("Main Branch");
// Feeds two boxes: the form's role box stores each choice lowercased as its data, while the filter
// keeps it as written.
const QStringList roleChoices{QStringLiteral("Doctor"), QStringLiteral("Reception"), QStringLiteral("Pharmacy"),
                              QStringLiteral("Admin")};

// An empty role reads as doctor, and only the first letter is raised: "" gives "Doctor",
// "pharmacy" gives "Pharmacy", "front desk" gives "Front desk".
QString roleLabel(const QString &role)
{
    const QString r = role.isEmpty() ? QStringLiteral("doctor") : role;
    return r.left(1).toUpper() + r.mid(1);
}

// Matching is case-insensitive on the label, so "Doctor" from roleLabel gets Info; any role
// outside the four gets Muted.
Kit::Tone roleTone(const QString &label)
{
    const QString r = label.toLower();
    if (r == QLatin1String("doctor"))
        return Kit::Tone::Info;
    if (r == QLatin1String("reception"))
        return Kit::Tone::Warning;
    if (r == QLatin1String("pharmacy"))
        return Kit::Tone::Success;
    if (r == QLatin1String("admin"))
        return Kit::Tone::Error;
    return Kit::Tone::Muted;
}

// A blank status counts as active, as does "ACTIVE"; any other text, such as "suspended", counts
// as inactive.
bool isActive(const QString &status)
{
    return (status.isEmpty() ? QStringLiteral("active") : status).toLower() == QLatin1String("active");
}

Kit::Cell statusPill(const QString &status)
{
    return isActive(status) ? Kit::Cell::ofPill(Kit::PillFace::ofTone(QStringLiteral("Active"), Kit::Tone::Success))
                            : Kit::Cell::ofPill(Kit::PillFace::ofTone(QStringLiteral("Inactive"), Kit::Tone::Error));
}

// Users without an id still get a row key built from email and name, so two id-less users with the
// same email and name share one key.
QString staffKey(const StaffUser &u) { return u.hasId() ? u.id : QStringLiteral("~") + u.email + QLatin1Char('|') + u.name; }

QComboBox *staffDropDown(QWidget *parent, const QString &name)
{
    // Form boxes are created with no parent and handed to a FormField; the filter box is parented
    // to the screen.
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // StrongFocus lets the box take focus both by tab and by click.
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// The assigned branch ids that can go to the server as whole numbers.
QList<qint64> numericIds(const QList<AssignedBranch> &branches)
{
    // Ids that do not parse as integers, such as "" or "abc", are dropped, so ["3", "x", "5"]
    // gives [3, 5].
    QList<qint64> ids;
    for (const AssignedBranch &b : branches)
        if (const auto id = JsonRead::parseInteger(b.id))
            ids << *id;
    return ids;
}

// The editors of the staff form, and where its branch box started.
struct StaffForm
{
    Kit::FormField *name = nullptr;
    Kit::FormField *email = nullptr;
    Kit::FormField *mobile = nullptr;
    Kit::FormField *password = nullptr;
    QComboBox *role = nullptr;
    QComboBox *branch = nullptr; // none while no branch is known
    // The index the branch box showed when the form opened; the write lambda compares against it
    // to tell an untouched box from a new pick.
    int branchStart = -1;
    QComboBox *status = nullptr;
};

// The password is never prefilled; when editing, its label says that blank keeps the current one.
void addTextFields(MasterDialog *form, StaffForm &f, const StaffUser &user, bool editing)
{
    f.name = new Kit::FormField(QStringLiteral("Name"), QStringLiteral("Enter full name"));
    Kit::limitLength(f.name->lineEdit(), Kit::Limits::name);
    f.name->setObjectName(QStringLiteral("staffName"));
    f.name->setText(user.name);
    f.email = new Kit::FormField(QStringLiteral("Email"), QStringLiteral("Enter email address"));
    f.email->setObjectName(QStringLiteral("staffEmail"));
    f.email->setText(user.email);
    f.email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    f.mobile = new Kit::FormField(QStringLiteral("Mobile Number"), QStringLiteral("Enter 10-digit mobile"));
    f.mobile->setObjectName(QStringLiteral("staffMobile"));
    f.mobile->setText(user.mobile);
    f.mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    f.password = new Kit::FormField(editing ? QStringLiteral("Password (leave blank to keep current)") : QStringLiteral("Password"),
                                    editing ? QStringLiteral("Enter new password") : QStringLiteral("Enter password"));
    f.password->setObjectName(QStringLiteral("staffPassword"));
    f.password->lineEdit()->setEchoMode(QLineEdit::Password);
    // Adds name, email, mobile and password in that order; runForm then focuses the first
    // QLineEdit it finds in the dialog.
    for (Kit::FormField *field : {f.name, f.email, f.mobile, f.password})
        form->addField(field);
}

// An account keeps its role unless the admin picks another, also one the choices do not
// list (a courier stays a courier).
void addRoleChoice(MasterDialog *form, StaffForm &f, const StaffUser &user, bool editing)
{
    // Each item's data is the lowercased choice, which is what gets sent as the role.
    f.role = staffDropDown(nullptr, QStringLiteral("staffRole"));
    for (const QString &choice : roleChoices)
        f.role->addItem(choice, choice.toLower());
    // "DOCTOR" finds the "doctor" item and selects it. "Courier" finds nothing, so it is appended
    // as "Courier" with its own spelling as data and selected. A new user starts on Doctor.
    if (editing && !user.role.isEmpty()) {
        const int known = f.role->findData(user.role.toLower());
        if (known >= 0) {
            f.role->setCurrentIndex(known);
        } else {
            f.role->addItem(roleLabel(user.role), user.role);
            f.role->setCurrentIndex(f.role->count() - 1);
        }
    }
    form->addField(new Kit::FormField(QStringLiteral("Role"), f.role));
}

// The account keeps its assignments unless the admin changes the field; a branch the list
// does not hold is named by nameOf, else by its id.
void addBranchChoice(MasterDialog *form, StaffForm &f, const StaffUser &user, bool editing, const QList<BranchPtr> &known,
                     const std::function<QString(const QString &)> &nameOf)
{
    // With no known branches there is no branch field and f.branch stays null; write then keeps an
    // edited user's assignments and sends an empty list for a new user.
    if (known.isEmpty())
        return;
    f.branch = staffDropDown(nullptr, QStringLiteral("staffBranch"));
    for (const BranchPtr &b : known)
        if (b)
            f.branch->addItem(b->name, b->id);
    // A new user starts on the first listed branch.
    f.branchStart = 0;
    // The placeholder's data is empty, so if it is picked after another branch, nothing parses and
    // the user is saved with no branch.
    if (editing && user.branches.isEmpty()) {
        f.branch->insertItem(0, QStringLiteral("No branch assigned"), QString());
    } else if (editing) {
        const QString id = user.branches.first().id;
        // Only the first assignment is shown. If the list holds it, for example at index 2, that
        // index becomes the start.
        f.branchStart = f.branch->findData(id);
        if (f.branchStart < 0) {
            QString label = user.branches.first().name;
            if (label.isEmpty())
                label = nameOf(id);
            // Falls back to a label such as "Unknown branch (ID 7)" and inserts it at the top, so
            // the box can still show the current assignment.
            if (label.isEmpty())
                label = QStringLiteral("Unknown branch (ID %1)").arg(id);
            f.branch->insertItem(0, label, id);
            f.branchStart = 0;
        }
    }
    f.branch->setCurrentIndex(qMax(0, f.branchStart));
    // Re-reads the actual index, so the write lambda's equality test compares against exactly what
    // the box shows.
    f.branchStart = f.branch->currentIndex();
    form->addField(new Kit::FormField(QStringLiteral("Assigned Branch"), f.branch));
}

// Returns the first failing check's message, or an empty string when all pass. A whitespace-only
// password counts as blank, and it is only required when adding a user.
QString staffFormProblem(const StaffForm &f, bool editing)
{
    if (f.name->text().trimmed().isEmpty() || f.email->text().trimmed().isEmpty() || f.mobile->text().trimmed().isEmpty())
        return QStringLiteral("Please fill in all details!");
    if (!Format::isEmailAddress(f.email->text().trimmed()))
        return QStringLiteral("Please enter a valid email address.");
    if (!Format::isMobileNumber(f.mobile->text().trimmed()))
        return QStringLiteral("Please enter a 10-digit mobile number.");
    if (!editing && f.password->text().trimmed().isEmpty())
        return QStringLiteral("Password is required for new users!");
    return QString();
}

} // namespace


// The five weights plus the actions width give the six widths that applyColumnWidths reads as
// w[0]..w[5].
ManageStaffScreen::ManageStaffScreen(AppContext *ctx, QWidget *parent)
    : MasterScreen(ctx, QStringLiteral("Manage Staff & Doctors"),
                   {.headline = QStringLiteral("User Management"),
                    .subtitle = QStringLiteral("Manage clinic staff, role permissions, and branch assignments"),
                    .addLabel = QStringLiteral("Add New User"),
                    .searchHint = QStringLiteral("Search staff by name, email, or mobile..."),
                    .minTableWidth = 850,
                    .statWidth = 210,
                    .weights = {26, 14, 20, 18, 13},
                    .actionsWidth = 130},
                   parent),
      masters(ctx->store<MastersStore>())
{
    setObjectName(QStringLiteral("ManageStaffScreen"));
    total = addStat(QStringLiteral("Total Users"), QStringLiteral("people"), Kit::Tone::Primary);
    doctors = addStat(QStringLiteral("Active Doctors"), QStringLiteral("medical_services"), Kit::Tone::Info);
    reception = addStat(QStringLiteral("Reception & Staff"), QStringLiteral("support_agent"), Kit::Tone::Warning);
    active = addStat(QStringLiteral("Active Accounts"), QStringLiteral("verified_user"), Kit::Tone::Success);

    filter = staffDropDown(this, QStringLiteral("roleFilter"));
    // "All" is the filter's sentinel that rebuild skips; each role item carries its capitalized
    // name as data for isRole.
    filter->addItem(QStringLiteral("All Roles"), QStringLiteral("All"));
    for (const QString &role : roleChoices)
        filter->addItem(role, role);
    filter->setProperty("dense", true);
    filter->setMinimumHeight(40);
    searchRow()->addWidget(filter);
    connect(filter, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });

    model = new Kit::RowModel<StaffUser>(staffKey);
    setModel(model);
    connect(masters, &Store::changed, this, &ManageStaffScreen::rebuild);
    // Branch names come from the sign-in list.
    connect(ctx->clinic(), &ClinicProvider::changed, this, &ManageStaffScreen::rebuild);
    // Builds the tiles and the list state at once; the first read is started by MasterScreen when
    // the page is first shown.
    rebuild();
}

// Starts both reads and drops the tasks; the page redraws from the store's changed signal, not
// from these tasks.
void ManageStaffScreen::fetch()
{
    auto staff = masters->fetchStaff();
    auto branches = masters->fetchBranches();
    Q_UNUSED(staff);
    Q_UNUSED(branches);
}

// Looks in the sign-in branch list first, then in the branch master, where entries with an empty
// name are skipped; returns empty when neither list has the id.
QString ManageStaffScreen::branchName(const QString &id) const
{
    for (const BranchPtr &b : context()->clinic()->branches())
        if (b && b->id == id)
            return b->name;
    // A branch added since sign-in is in the branch master already.
    for (const BranchRecord &b : masters->branches().value())
        if (b.id == id && !b.name.isEmpty())
            return b.name;
    return {};
}

// Only the first assignment is described. A named one shows its name. For {id "7", name ""}, the
// result is the resolved name if "7" is known, otherwise "Unknown branch (ID 7)".
QString ManageStaffScreen::branchText(const StaffUser &user) const
{
    if (user.branches.isEmpty())
        return mainBranch;
    const AssignedBranch &first = user.branches.first();
    if (!first.name.isEmpty())
        return first.name;
    if (first.id.isEmpty())
        return mainBranch;
    const QString name = branchName(first.id);
    return name.isEmpty() ? QStringLiteral("Unknown branch (ID %1)").arg(first.id) : name;
}

// w always has the six entries that fitColumns builds: one per weight, then the actions width.
void ManageStaffScreen::applyColumnWidths(const QList<int> &w)
{
    using Col = Kit::Column<StaffUser>;
    model->setColumns({
        Col{QStringLiteral("STAFF MEMBER"), w[0], 0,
            [](const StaffUser &u) {
                Kit::Cell c = Kit::Cell::plain(u.name.isEmpty() ? QStringLiteral("User") : DisplayText::cleaned(u.name), AppTheme::strong);
                c.secondary = DisplayText::cleaned(u.email);
                // The avatar is the first letter of the raw name, uppercased, or "?" when there is
                // no name.
                c.avatar = u.name.isEmpty() ? QStringLiteral("?") : u.name.left(1).toUpper();
                return c;
            }},
        Col{QStringLiteral("ROLE"), w[1], 0,
            [](const StaffUser &u) {
                const QString label = roleLabel(u.role);
                return Kit::Cell::ofPill(Kit::PillFace::ofTone(label, roleTone(label)));
            }},
        Col{QStringLiteral("ASSIGNED BRANCH"), w[2], 0,
            [this](const StaffUser &u) { return Kit::Cell::ofPill(Kit::PillFace::ofTone(branchText(u), Kit::Tone::Muted)); }},
        Col{QStringLiteral("MOBILE"), w[3], 0,
            [](const StaffUser &u) { return Kit::Cell::plain(u.mobile.isEmpty() ? QStringLiteral("N/A") : DisplayText::cleaned(u.mobile)); }},
        Col{QStringLiteral("STATUS"), w[4], 0, [](const StaffUser &u) { return statusPill(u.status); }},
        Col{QStringLiteral("ACTIONS"), w[5], 0,
            [](const StaffUser &u) {
                Kit::Cell c;
                // Both buttons carry u.hasId(); openForm and confirmDelete also refuse rows
                // without an id.
                c.actions = {{QStringLiteral("edit"), QStringLiteral("Edit"), Kit::Button::Variant::Outlined,
                              Kit::Button::ButtonTone::Primary, {}, u.hasId()},
                             {QStringLiteral("delete"), {}, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Danger,
                              QStringLiteral("delete_outline"), u.hasId()}};
                return c;
            }},
    });
}

void ManageStaffScreen::rebuild()
{
    // The tiles count every user, so neither the role filter nor the search changes them; a blank
    // status adds to the active count.
    const Remote<QList<StaffUser>> &staff = masters->staff();
    const QList<StaffUser> &all = staff.value();
    int doctorCount = 0, receptionCount = 0, activeCount = 0;
    for (const StaffUser &u : all) {
        doctorCount += u.isRole(QStringLiteral("doctor")) ? 1 : 0;
        receptionCount += u.isRole(QStringLiteral("reception")) ? 1 : 0;
        activeCount += isActive(u.status) ? 1 : 0;
    }
    total->setValue(QString::number(all.size()));
    doctors->setValue(QString::number(doctorCount));
    reception->setValue(QString::number(receptionCount));
    active->setValue(QString::number(activeCount));

    const QString q = query();
    const QString role = filter->currentData().toString();
    QList<StaffUser> shown;
    // A row must pass the role filter first; the search then matches name, email or mobile as a
    // lowercase substring.
    for (const StaffUser &u : all) {
        if (role != QLatin1String("All") && !u.isRole(role))
            continue;
        if (matches(q, {u.name, u.email, u.mobile}))
            shown << u;
    }
    model->setRows(shown);
    // Total and shown counts let place choose between the empty text, the no-match text and the
    // rows.
    showList({.loading = staff.isLoading(),
              .failed = staff.isFailed(),
              .hasValue = staff.hasValue(),
              .error = staff.error(),
              .total = int(all.size()),
              .shown = int(shown.size()),
              .emptyText = QStringLiteral("No staff users registered yet. Add your first user!"),
              .noMatchText = QStringLiteral("No users matching your filters")});
}

void ManageStaffScreen::openForm(int row)
{
    // A row of -1 means add. An edit of a row past the model's end, or of a row without an id, is
    // ignored.
    const bool editing = row >= 0;
    if (editing && (row >= model->size() || !model->at(row).hasId()))
        return;
    // The user is copied, so the dialog and the write lambda keep working even if the model's rows
    // change while the form is open.
    const StaffUser user = editing ? model->at(row) : StaffUser{};
    auto *form = new MasterDialog(MasterDialog::Kind::Form, editing ? QStringLiteral("Edit User Settings") : QStringLiteral("Add New User"),
                                  editing ? QStringLiteral("Update Settings") : QStringLiteral("Save User"));
    StaffForm f;
    addTextFields(form, f, user, editing);
    addRoleChoice(form, f, user, editing);
    addBranchChoice(form, f, user, editing, context()->clinic()->branches(), [this](const QString &id) { return branchName(id); });
    f.status = staffDropDown(nullptr, QStringLiteral("staffStatus"));
    f.status->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
    // Active is index 0; only an edited inactive account opens on Inactive. The status is sent as
    // the item's text.
    f.status->setCurrentIndex(editing && !isActive(user.status) ? 1 : 0);
    form->addField(new Kit::FormField(QStringLiteral("Status"), f.status));

    MastersStore *store = masters;
    // The lambda captures f by value, which copies pointers to the dialog's editors, and reads
    // them only when the save is pressed.
    auto write = [=]() -> QCoro::Task<WriteResult> {
        QList<qint64> branches;
        // An untouched box, or no box at all, keeps every existing numeric assignment: ["3", "5"]
        // is sent as [3, 5]. Picking a branch with id "8" sends [8] instead.
        if (editing && (!f.branch || f.branch->currentIndex() == f.branchStart)) {
            branches = numericIds(user.branches);
        } else if (f.branch) {
            if (const auto id = JsonRead::parseInteger(f.branch->currentData().toString()))
                branches << *id;
        }
        // The password is sent untrimmed; only the emptiness test trims it.
        const QString typed = f.password->text();
        const QString name = f.name->text().trimmed(), email = f.email->text().trimmed(), mobile = f.mobile->text().trimmed();
        if (!editing)
            return store->createStaffUser(name, email, mobile, typed, f.role->currentData().toString(), branches, f.status->currentText());
        // Blank keeps the current password; anything else goes exactly as typed.
        const std::optional<QString> changed = typed.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(typed);
        return store->updateStaffUser(user.id, name, email, mobile, f.role->currentData().toString(), branches, f.status->currentText(),
                                      changed);
    };
    // The check runs before each save attempt; the success text is handed to MasterScreen, which
    // may replace it with the store's own outcome text.
    runForm(form, [f, editing] { return staffFormProblem(f, editing); }, write,
            editing ? QStringLiteral("User details updated!") : QStringLiteral("New user added successfully!"),
            QStringLiteral("Failed to save user details."));
}

// The same guard as openForm: stale and id-less rows are ignored.
void ManageStaffScreen::confirmDelete(int row)
{
    if (row < 0 || row >= model->size() || !model->at(row).hasId())
        return;
    const StaffUser user = model->at(row);
    // The name goes through DisplayText::isolated before it is placed inside the sentence; an
    // unnamed user reads as "this account".
    const QString who = user.name.isEmpty() ? QStringLiteral("this account") : DisplayText::isolated(user.name);
    MastersStore *store = masters;
    runDelete(QStringLiteral("Delete User Account?"),
              QStringLiteral("Are you sure you want to delete ") + who + QStringLiteral(" from the system? This action is permanent."),
              [store, id = user.id] { return store->deleteStaffUser(id); }, QStringLiteral("User deleted successfully."),
              QStringLiteral("Failed to delete user."));
}
