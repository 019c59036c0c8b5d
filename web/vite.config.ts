import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// The build writes exactly what the application embeds: index.html, one
// script and one stylesheet under assets/, and public/logo.png.
export default defineConfig({
  plugins: [svelte()],
  // Development runs only; a release build never contacts this server.
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
  },
  // Without the browser condition Vitest resolves Svelte's server build and
  // mount() fails; the application build must not get it this way.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  // ctest runs this beside the compilers, the browser tests and the real
  // window: a render can take seconds on a loaded machine, so give each test
  // room and keep the worker pool to the two processors ctest reserves.
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts', 'test/**/*.test.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    maxWorkers: 2,
  },
});
