// A profile: the device and the keys (and, on a Stream Deck +, the dials) on its current page,
// read from a JSON file.

import { readFileSync } from 'node:fs';

// The devices the simulator plays, as the platform describes them: size in keys, device type, dials.
export const DEVICES = {
    standard: { name: 'Stream Deck', columns: 5, rows: 3, type: 0, dials: 0 },
    plus: { name: 'Stream Deck +', columns: 4, rows: 2, type: 7, dials: 4 },
};

export const DEFAULT_DEVICE = DEVICES.standard;

// "standard", "plus", or an object of device fields over the standard device's.
export function deviceFor(wanted) {
    if (wanted === undefined) return DEFAULT_DEVICE;
    if (typeof wanted === 'string') {
        if (!DEVICES[wanted]) throw new Error(`no device "${wanted}" (${Object.keys(DEVICES).join(', ')})`);
        return DEVICES[wanted];
    }
    return { ...DEFAULT_DEVICE, ...wanted };
}

export function loadProfile(path) {
    const profile = JSON.parse(readFileSync(path, 'utf8'));
    const device = deviceFor(profile.device);
    const keys = profile.keys ?? [];
    const dials = profile.dials ?? [];
    [...keys, ...dials].forEach((item, index) => {
        if (typeof item.id !== 'string' || typeof item.kind !== 'string') {
            throw new Error(`${path}: key or dial ${index + 1} needs a string "id" and "kind"`);
        }
    });
    return { device, keys, dials };
}
