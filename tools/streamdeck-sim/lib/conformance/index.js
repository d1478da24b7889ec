// The conformance profiles a run may switch on by name (--conformance NAME).

import { lumetraConformance } from './lumetra.js';

export const CONFORMANCE_PROFILES = { [lumetraConformance.name]: lumetraConformance };

// The profile of that name; null for none ("" or "none").
export function conformanceFor(name) {
    if (name === undefined || name === null || name === '' || name === 'none') return null;
    const profile = CONFORMANCE_PROFILES[name];
    if (!profile) throw new Error(`no conformance profile "${name}" (${Object.keys(CONFORMANCE_PROFILES).join(', ')}, none)`);
    return profile;
}
