// A stand-in for the shell's client for component tests: records every call
// and answers from a table of handlers (a missing one fails as the shell does).
export type Handler = (args: Record<string, unknown>) => unknown;
export type Call = [string, Record<string, unknown>];

export function fakeShell(handlers: Record<string, Handler>): Call[] {
  const calls: Call[] = [];
  window.__VANTREL__ = {
    invoke: (name: string, args: Record<string, unknown>) => {
      calls.push([name, args]);
      const handler = handlers[name];
      if (!handler) return Promise.reject(`Command ${name} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
  };
  return calls;
}

export const fail = (message: string) => () => {
  throw message;
};
