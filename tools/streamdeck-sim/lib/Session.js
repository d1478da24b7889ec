// The session our own tests and tools run (the platform's session with the Lumetra layer), under
// the name they import it by.
export { LumetraSession as Session } from './lumetra/LumetraSession.js';
