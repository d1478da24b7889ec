// Identifiers as the Stream Deck application makes them: 32 upper-case hexadecimal digits.

import { createHash, randomBytes } from 'node:crypto';

export const ACTION_PREFIX = 'com.korvane.lumetra';

export const ACTIONS = {
    scene: `${ACTION_PREFIX}.scene`,
    hotkey: `${ACTION_PREFIX}.hotkey`,
    output: `${ACTION_PREFIX}.output`,
};

// Stable per key name, so that records of two runs can be compared.
export function stableId(seed) {
    return createHash('md5').update(seed).digest('hex').toUpperCase();
}

export function randomId() {
    return randomBytes(16).toString('hex').toUpperCase();
}

// "scene", "hotkey", "output" or a full action identifier.
export function actionFor(kind) {
    return ACTIONS[kind] ?? kind;
}

export function kindOf(action) {
    return Object.keys(ACTIONS).find((kind) => ACTIONS[kind] === action) ?? 'other';
}
