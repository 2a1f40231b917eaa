// Writes the SVG sources of every picture the screens load, composed from Health Icons
// glyphs on the theme's colours. Usage: node compose.js ICONS_JSON OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const [iconsFile, outDir] = process.argv.slice(2);
if (!iconsFile || !outDir) {
    console.error('usage: node compose.js ICONS_JSON OUT_DIR');
    process.exit(2);
}
const set = JSON.parse(fs.readFileSync(iconsFile, 'utf8'));

// The theme's colours (src/app/theme/AppTheme.h) and the emerald scale around the brand.
const brand = '#10B981';
const brandLight = '#34D399';
const brandDeep = '#047857';
const tileTop = '#F0FDF4';
const tileBottom = '#D1FAE5';
const tileEdge = '#A7F3D0';

function glyph(name) {
    const icon = set.icons[name];
    if (!icon)
        throw new Error(`no glyph "${name}" in the icon set`);
    return { body: icon.body, width: icon.width || set.width || 24, height: icon.height || set.height || 24 };
}

// A glyph scaled to `size` units with its top left corner at (x, y), in `color`.
function place(name, x, y, size, color, opacity = 1) {
    const g = glyph(name);
    const k = size / Math.max(g.width, g.height);
    const op = opacity < 1 ? ` opacity="${opacity}"` : '';
    return `<g color="${color}" fill="${color}"${op} transform="translate(${x} ${y}) scale(${k.toFixed(4)})">${g.body}</g>`;
}

// The small round mark at a tile's lower right corner.
function badge(kind) {
    const cx = 101, cy = 101, r = 22;
    let mark;
    if (kind === 'plus')
        mark = `<path d="M${cx - 10} ${cy}h20M${cx} ${cy - 10}v20" stroke="#fff" stroke-width="6" stroke-linecap="round" fill="none"/>`;
    else if (kind === 'check')
        mark = `<path d="M${cx - 10} ${cy + 1}l7 7l13 -15" stroke="#fff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round" fill="none"/>`;
    else if (kind === 'gear')
        mark = place('ui-settings', cx - 15, cy - 15, 30, '#fff');
    else
        throw new Error(`no badge "${kind}"`);
    return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${brand}" stroke="#fff" stroke-width="5"/>${mark}`;
}

function svg(width, height, defs, content) {
    return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`
        + `<defs>${defs}</defs>${content}</svg>\n`;
}

// A soft tinted tile with the glyph in the brand colour. JPEG files have no transparency,
// so their tile fills the square and the screens round its corners themselves.
function tile(name, mark, square) {
    const defs = `<linearGradient id="tint" x1="0" y1="0" x2="1" y2="1">`
        + `<stop offset="0" stop-color="${tileTop}"/><stop offset="1" stop-color="${tileBottom}"/></linearGradient>`;
    const radius = square ? 0 : 28;
    let content = `<rect width="128" height="128" rx="${radius}" fill="url(#tint)"/>`;
    if (!square)
        content += `<rect x="1.5" y="1.5" width="125" height="125" rx="26.5" fill="none" stroke="${tileEdge}" stroke-width="3"/>`;
    // Large in its tile: the screens show tiles down to 20 px.
    content += mark ? place(name, 10, 8, 94, brand) : place(name, 14, 14, 100, brand);
    if (mark)
        content += badge(mark);
    return svg(128, 128, defs, content);
}

// The app icon: the glyph in white on the brand gradient, so it stands out in a launcher.
function appIcon() {
    const defs = `<linearGradient id="brand" x1="0" y1="0" x2="1" y2="1">`
        + `<stop offset="0" stop-color="${brandLight}"/><stop offset="1" stop-color="${brandDeep}"/></linearGradient>`;
    return svg(128, 128, defs, `<rect width="128" height="128" rx="28" fill="url(#brand)"/>` + place('eco-care', 20, 22, 88, '#fff'));
}

// The sign-in background: a calm scene of glyphs in soft white discs on the left half of
// the brand gradient; the right half, where the sign-in card stands, stays plain.
function signInBackground() {
    const W = 1600, H = 1000;
    const defs = `<linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">`
        + `<stop offset="0" stop-color="${brandLight}"/><stop offset="0.55" stop-color="${brand}"/>`
        + `<stop offset="1" stop-color="${brandDeep}"/></linearGradient>`
        + `<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">`
        + `<stop offset="0" stop-color="#fff" stop-opacity="0.22"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>`;
    let c = `<rect width="${W}" height="${H}" fill="url(#sky)"/>`;
    const cx = 400, cy = 500, orbit = 290;
    c += `<circle cx="${cx}" cy="${cy}" r="480" fill="url(#glow)"/>`;
    c += `<circle cx="${cx}" cy="${cy}" r="215" fill="#fff" fill-opacity="0.07"/>`;
    c += `<circle cx="${cx}" cy="${cy}" r="${orbit}" fill="none" stroke="#fff" stroke-opacity="0.16" stroke-width="2"/>`;
    // The centre piece and the glyphs around it, each in its own disc.
    const disc = (name, x, y, r, glyphScale, opacity) =>
        `<circle cx="${x}" cy="${y}" r="${r}" fill="#fff" fill-opacity="${(0.16 * opacity).toFixed(3)}"/>`
        + place(name, x - r * glyphScale, y - r * glyphScale, 2 * r * glyphScale, '#fff', opacity);
    c += disc('doctor-female', cx, cy, 140, 0.62, 0.95);
    const around = [
        ['stethoscope', -2.5, 58], ['medicine-mortar', -1.45, 56], ['eco-care', -0.45, 52],
        ['medicines', 0.55, 54], ['calendar', 1.6, 56], ['heart-cardiogram', 2.65, 52],
    ];
    for (const [name, angle, r] of around)
        c += disc(name, Math.round(cx + orbit * Math.cos(angle)), Math.round(cy + orbit * Math.sin(angle)), r, 0.62, 0.9);
    // A few leaves drifting on the illustrated side, fading out towards the card.
    const leaves = [[80, 110, 30, 0.25], [640, 90, 32, 0.22], [90, 870, 36, 0.22], [660, 880, 28, 0.16], [740, 470, 20, 0.1]];
    for (const [x, y, s, o] of leaves)
        c += place('eco-care', x, y, s, '#fff', o);
    return svg(W, H, defs, c);
}

// The tiles' size at 1x: the largest place a screen shows one is 38 px.
const tileSize = 64;

const pictures = [
    // file under assets/, glyph, badge
    ['images/doctor.png', 'doctor'],
    ['images/information-desk.png', 'info'],
    ['images/pharmacy.png', 'pharmacy'],
    ['images/user-setting.png', 'person', 'gear'],
    ['images/patient.png', 'person', 'plus'],
    ['images/placeholder.png', 'outpatient'],
    ['images/waiting-room.png', 'i-groups-perspective-crowd'],
    ['images/doctor-visit.png', 'doctor-male', 'check'],
    ['images/wallet.png', 'bills'],
    ['images/appoinment.jpeg', 'calendar'],
    ['images/pending.jpeg', 'i-schedule-school-date-time'],
    ['images/branch.jpeg', 'ambulatory-clinic'],
    ['images/reports.jpeg', 'chart-bar'],
    ['images/staff.jpeg', 'health-worker-form'],
    ['images/symptoms.jpeg', 'coughing'],
    ['image/medicine.png', 'vespa-motorcycle'],
    ['image/diagnosis.png', 'stethoscope'],
    ['image/history.png', 'medical-records'],
    ['image/patient.png', 'people'],
    ['image/total patients.png', 'ui-folder-family'],
    ['image/datewise reports.png', 'chart-line'],
    ['image/direct prescription.png', 'rx'],
    ['image/my prescriptions.png', 'prescription-document'],
];

// Each picture's SVG and, in manifest.tsv, the file it becomes with its size at 1x.
const manifest = [];
const write = (file, text, width, height) => {
    const source = file.replace(/\.(png|jpe?g)$/, '.svg');
    fs.mkdirSync(path.dirname(path.join(outDir, source)), { recursive: true });
    fs.writeFileSync(path.join(outDir, source), text);
    manifest.push([source, file, width, height].join('\t'));
};
for (const [file, name, mark] of pictures)
    write(file, tile(name, mark, /\.jpe?g$/.test(file)), tileSize, tileSize);
write('images/app+icon.png', appIcon(), tileSize, tileSize);
write('images/loginnew.jpeg', signInBackground(), 1600, 1000);
fs.writeFileSync(path.join(outDir, 'app-icon.svg'), appIcon());
fs.writeFileSync(path.join(outDir, 'manifest.tsv'), manifest.join('\n') + '\n');
