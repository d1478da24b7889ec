// A profile: the device and the keys on its current page, read from a JSON file.

import { readFileSync } from 'node:fs';

export const DEFAULT_DEVICE = { name: 'Stream Deck', columns: 5, rows: 3, type: 0 };

export function loadProfile(path) {
    const profile = JSON.parse(readFileSync(path, 'utf8'));
    const device = { ...DEFAULT_DEVICE, ...(profile.device ?? {}) };
    const keys = profile.keys ?? [];
    keys.forEach((key, index) => {
        if (typeof key.id !== 'string' || typeof key.kind !== 'string') {
            throw new Error(`${path}: key ${index + 1} needs a string "id" and "kind"`);
        }
    });
    return { device, keys };
}
