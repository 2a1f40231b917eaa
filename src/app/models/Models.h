#pragma once
// Every record of the clinic data layer, and the shared identity test.

#include "models/Appointment.h"
#include "models/Branch.h"
#include "models/BranchRecord.h"
#include "models/ClinicDefaults.h"
#include "models/Courier.h"
#include "models/DailyClosing.h"
#include "models/NotificationItem.h"
#include "models/Patient.h"
#include "models/PatientAttachment.h"
#include "models/Prescription.h"
#include "models/ShippingSlip.h"
#include "models/SignedInUser.h"
#include "models/StaffUser.h"
#include "models/Symptom.h"

#include <memory>

// Two records are the same record when their id texts are equal.
template <class T>
bool hasSameId(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b)
{
    return a && b && a->id == b->id;
}
