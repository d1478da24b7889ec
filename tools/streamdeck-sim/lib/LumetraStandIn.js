// The stand-in's client lives in the Lumetra layer; this path stays for the benchmarks.
export { LumetraStandIn } from './lumetra/LumetraStandIn.js';
