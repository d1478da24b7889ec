// What the Lumetra plugin promises beyond the platform's rules, judged on every message it sends:
// the registration byte for byte, every message in the one compact form with object members in
// name order, and none of the commands it never sends. Another plugin may do all of these and
// still be a good plugin, so the application judges them only when asked to.

import { isCanonical } from '../wireForm.js';

// Legal commands of the platform that this plugin has no use for.
export const NEVER_SENT = new Set([
    'getSettings', 'setGlobalSettings', 'getGlobalSettings', 'setImage', 'openUrl',
    'switchToProfile', 'setFeedbackLayout', 'setTriggerDescription',
]);

export const lumetraConformance = {
    name: 'lumetra',

    // Null when the registration is exactly the expected text, else what to report.
    registration(text, expected) {
        return text === expected ? null : `${expected} byte for byte: ${text}`;
    },

    // What to report about one message the plugin sent (parsed already).
    message(text, message) {
        const problems = [];
        if (!isCanonical(text)) problems.push(`the plugin's message is not compact with members in name order: ${text}`);
        if (NEVER_SENT.has(message?.event)) problems.push(`the plugin sent "${message.event}", a command it never sends: ${text}`);
        return problems;
    },
};
