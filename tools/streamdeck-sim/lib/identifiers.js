// Identifiers as the Stream Deck application makes them: 32 upper-case hexadecimal digits.

import { createHash, randomBytes } from 'node:crypto';

// Stable per key name, so that records of two runs can be compared.
export function stableId(seed) {
    return createHash('md5').update(seed).digest('hex').toUpperCase();
}

export function randomId() {
    return randomBytes(16).toString('hex').toUpperCase();
}
