#!/usr/bin/env bash
# Makes the placeholder art and the alarm tone. The outputs are committed; run this
# again only to change them. Needs ImageMagick and sox (with MP3 support).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p images image sounds

tile() { # file, label, colour
  local out=$1 label=$2 colour=$3 size=${4:-256x256}
  convert -size "$size" "gradient:${colour}-#FFFFFF" \
    -gravity center -fill '#0F172A' -font DejaVu-Sans-Bold -pointsize 22 -annotate 0 "$label" \
    -strip "$out"
}

tile images/doctor.png "Doctor" '#10B981'
tile images/information-desk.png "Reception" '#2563EB'
tile images/pharmacy.png "Pharmacy" '#8B5CF6'
tile images/doctor-visit.png "Courier" '#F59E0B'
tile images/user-setting.png "Admin" '#64748B'
tile images/patient.png "Patient" '#10B981'
tile images/waiting-room.png "Waiting" '#F59E0B'
tile images/wallet.png "Wallet" '#22C55E'
tile images/placeholder.png "Image" '#CBD5E1'
tile "images/app+icon.png" "SH" '#10B981'
tile images/appoinment.jpeg "Appointments" '#2563EB'
tile images/pending.jpeg "Pending" '#F59E0B'
tile images/branch.jpeg "Branches" '#10B981'
tile images/reports.jpeg "Reports" '#8B5CF6'
tile images/staff.jpeg "Staff" '#2563EB'
tile images/symptoms.jpeg "Symptoms" '#EF4444'
convert -size 1600x1000 'gradient:#D1FAE5-#EFF6FF' -strip images/loginnew.jpeg

tile image/medicine.png "Medicine" '#10B981'
tile image/diagnosis.png "Diagnosis" '#EF4444'
tile image/history.png "History" '#2563EB'
tile image/patient.png "Patient" '#10B981'
tile "image/datewise reports.png" "Reports" '#8B5CF6'
tile "image/direct prescription.png" "Rx" '#10B981'
tile "image/my prescriptions.png" "My Rx" '#2563EB'
tile "image/total patients.png" "Patients" '#F59E0B'

# Two short beeps, about a second in all.
sox -n -r 44100 -c 1 sounds/a.wav synth 0.25 sine 880 vol 0.6 pad 0 0.15 : synth 0.25 sine 1175 vol 0.6 pad 0 0.2
sox sounds/a.wav sounds/alarm.mp3
rm -f sounds/a.wav

# The resource file lists every asset under the path the screens use.
{
  echo '<RCC>'
  echo '  <qresource prefix="/">'
  find images image sounds -type f | LC_ALL=C sort | while read -r f; do
    echo "    <file alias=\"assets/$f\">$f</file>"
  done
  echo '  </qresource>'
  echo '</RCC>'
} > assets.qrc
